// Rigid bodies: the parameter objects, the rigid-body actors (bodies,
// repulsors, constraints, vehicles and tires), the layer's global data and
// the operations the level, the actors, the physics and the renderer call.
// The bodies run on ODE (Engine/Src/RigidBody/); nothing outside that
// folder sees ODE's types.
#pragma once

#include "ZrActor.h"
#include "ZrMeshRecords.h"

class AKRepulsor;
class FOutputDevice;
class FRenderInterface;
class UStaticMesh;
class USkeletalMeshInstance;

/*-----------------------------------------------------------------------------
    Units: the engine's world units and the rigid-body layer's metres.
-----------------------------------------------------------------------------*/

// World units per metre.
#define K_U2MEScale 0.02f
#define K_ME2UScale 50.f

// Engine position to metres (times 0.02), and back (times 50); directions
// are copied unchanged.
void KU2MEPosition(float* Out, const FVector& In);
void KME2UPosition(FVector* Out, const float* In);
void KME2UVecCopy(FVector* Out, const float* In);

/*-----------------------------------------------------------------------------
    Parameter objects.
-----------------------------------------------------------------------------*/

// The contact parameters of a rigid body: friction and restitution, and
// what the contact handling reports back: whether the body touches the
// world geometry, the contact region of its current contacts and the last
// impact.
#define ZR_UKARMAPARAMSCOLLISION_MEMBERS(M)                                                                            \
	M(FLOAT, FLOAT, Friction, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, Restitution, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bContactingLevel, 1, CPF_Transient, "")                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, ContactRegionCenter, 1, CPF_Transient, "Vector")                                          \
	M(STRUCT, FVectorNoInit, ContactRegionNormal, 1, CPF_Transient, "Vector")                                          \
	M(FLOAT, FLOAT, ContactRegionRadius, 1, CPF_Transient, "")                                                         \
	M(FLOAT, FLOAT, ContactRegionNormalForce, 1, CPF_Transient, "")                                                    \
	M(STRUCT, FVectorNoInit, ImpactVector, 1, CPF_Transient, "Vector")

// The body parameters: mass (kilograms), damping, the scale of the zone's
// gravity, a speed limit (world units per second, 0 for none), the box's
// half sizes (world units; zero for the actor's cylinder), the two
// start-up switches the map start reads (a cosmetic body: no dynamics at low
// detail nor on a dedicated server; a body that a dedicated server skips),
// whether the body starts asleep, whether its shape is a sphere (else a
// box) and its repulsors.
#define ZR_UKARMAPARAMS_MEMBERS(M)                                                                                     \
	M(FLOAT, FLOAT, Mass, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, LinearDamping, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, AngularDamping, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, GravityScale, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, MaxSpeed, 1, 0, "")                                                                                \
	M(STRUCT, FVectorNoInit, BoxExtent, 1, 0, "Vector")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCosmeticOnly, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bSkipOnDedicated, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bStartAsleep, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bSphereShape, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<AKRepulsor*>, Repulsors, 1, 0, "object:KRepulsor")

// A body with its own inertia (six values: xx, xy, xz, yy, yz, zz, in
// kilogram square metres, all zero for the shape's own) and centre of mass
// offset (world units, in the body's frame).
#define ZR_UKARMAPARAMSRBFULL_MEMBERS(M)                                                                               \
	M(FLOAT, FLOAT, InertiaTensor, 6, 0, "")                                                                           \
	M(STRUCT, FVectorNoInit, COMOffset, 1, 0, "Vector")                                                                \
	M(INT, INT, Pad, 1, CPF_Native | CPF_Transient, "")

// A mesh's rigid-body properties: centre of mass offset and inertia, and
// the collision primitives (spheres, boxes, convex hulls) its bodies use.
#define ZR_UKMESHPROPS_MEMBERS(M)                                                                                      \
	M(STRUCT, FVectorNoInit, COMOffset, 1, 0, "Vector")                                                                \
	M(FLOAT, FLOAT, InertiaTensor, 6, 0, "")                                                                           \
	M(INT, INT, Pad, 1, CPF_Native | CPF_Transient, "")                                                                \
	M(NATIVE, TArray<FKSphereElem>, SphereElems, 1, CPF_Native | CPF_Transient, "")                                    \
	M(NATIVE, TArray<FKBoxElem>, BoxElems, 1, CPF_Native | CPF_Transient, "")                                          \
	M(NATIVE, TArray<FKConvexElem>, ConvexElems, 1, CPF_Native | CPF_Transient, "")

class UKarmaParamsCollision : public UObject
{
	DECLARE_CLASS(UKarmaParamsCollision, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UKARMAPARAMSCOLLISION_MEMBERS)
	UKarmaParamsCollision() {}

	// Fills the contact region from the body's current contacts: centre
	// (their average point), normal (their average, unit length), radius
	// (the largest distance from the centre in the contact plane) and the
	// total normal force. With no contacts the region is cleared.
	void CalcContactRegion();
};

class UKarmaParams : public UKarmaParamsCollision
{
	DECLARE_CLASS(UKarmaParams, UKarmaParamsCollision, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UKARMAPARAMS_MEMBERS)
	UKarmaParams() {}
};

class UKarmaParamsRBFull : public UKarmaParams
{
	DECLARE_CLASS(UKarmaParamsRBFull, UKarmaParams, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UKARMAPARAMSRBFULL_MEMBERS)
	UKarmaParamsRBFull() {}
};

class UKarmaParamsSkel : public UKarmaParams
{
	DECLARE_CLASS(UKarmaParamsSkel, UKarmaParams, 0, Engine)
public:
	UKarmaParamsSkel() {}
};

class UKMeshProps : public UObject
{
	DECLARE_CLASS(UKMeshProps, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UKMESHPROPS_MEMBERS)
	UKMeshProps() {}
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
	// Draws the collision primitives as lines, in the mesh's space through
	// RI's current transform: boxes by their edges, spheres by three
	// circles.
	void Draw(FRenderInterface* RI, INT ShowFlags);
};

/*-----------------------------------------------------------------------------
    Rigid-body actors.
-----------------------------------------------------------------------------*/

// A repulsor: a probe from its owner's body (ProbeOffset, ProbeDirection in
// the body's frame, world units) that pushes the body away from what it hits
// within Reach, as a spring of Stiffness (newtons per metre of compression)
// with Damping (newton seconds per metre). The probe's last depth and
// normal are kept.
#define ZR_AKREPULSOR_MEMBERS(M)                                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRepulsorActive, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bRepulsorInContact, 1, CPF_Transient, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, ProbeOffset, 1, 0, "Vector")                                                              \
	M(STRUCT, FVectorNoInit, ProbeDirection, 1, 0, "Vector")                                                           \
	M(FLOAT, FLOAT, Reach, 1, 0, "")                                                                                   \
	M(FLOAT, FLOAT, Stiffness, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, Damping, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ContactDepth, 1, CPF_Transient, "")                                                                \
	M(STRUCT, FVectorNoInit, ContactNormal, 1, CPF_Transient, "Vector")

// A constraint between two actors' bodies (JointActor2 none: the world),
// placed where the constraint actor stands; its axis is the actor's up axis
// and its second axis the actor's forward axis. JointData is the layer's
// joint.
#define ZR_AKCONSTRAINT_MEMBERS(M)                                                                                     \
	M(OBJECT, AActor*, JointActor1, 1, 0, "Actor")                                                                     \
	M(OBJECT, AActor*, JointActor2, 1, 0, "Actor")                                                                     \
	M(NAME, FNameNoInit, JointBone1, 1, 0, "")                                                                         \
	M(NAME, FNameNoInit, JointBone2, 1, 0, "")                                                                         \
	M(POINTER, void*, JointData, 1, CPF_Native | CPF_Transient, "")

// A hinge about the constraint's axis, limited to [LowAngle, HighAngle]
// degrees when bLimited is set; CurrentAngle is the angle of the last step.
#define ZR_AKHINGE_MEMBERS(M)                                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bLimited, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, LowAngle, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, HighAngle, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, CurrentAngle, 1, CPF_Transient, "")

// A ball and socket whose second body may swing at most HalfAngle degrees
// away from the constraint's axis.
#define ZR_AKCONELIMIT_MEMBERS(M)                                                                                      \
	M(FLOAT, FLOAT, HalfAngle, 1, 0, "")                                                                               \
	M(INT, INT, Pad, 1, CPF_Native | CPF_Transient, "")

// A wheel: it turns about the constraint's sideways axis, steers by
// SteerAngle degrees about its up axis and rides a suspension along that
// axis of SuspensionStiffness and SuspensionDamping.
#define ZR_AKCARWHEELJOINT_MEMBERS(M)                                                                                  \
	M(FLOAT, FLOAT, SteerAngle, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, SuspensionStiffness, 1, 0, "")                                                                     \
	M(FLOAT, FLOAT, SuspensionDamping, 1, 0, "")                                                                       \
	M(INT, INT, Pad, 1, CPF_Native | CPF_Transient, "")

class AKActor : public AActor
{
	DECLARE_CLASS(AKActor, AActor, 0, Engine)
public:
	AKActor() {}
};

class AKRepulsor : public AActor
{
	DECLARE_CLASS(AKRepulsor, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AKREPULSOR_MEMBERS)
	AKRepulsor() {}
};

class AKConstraint : public AKActor
{
	DECLARE_CLASS(AKConstraint, AKActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AKCONSTRAINT_MEMBERS)
	AKConstraint() {}
	// The constraint's own map checks (its joined actors), then the
	// rigid-body checks of an actor.
	void CheckForErrors() override;
	// Lines to the joined actors (or their bones), then the actor's
	// selection guides.
	void RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA) override;
};

class AKHinge : public AKConstraint
{
	DECLARE_CLASS(AKHinge, AKConstraint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AKHINGE_MEMBERS)
	AKHinge() {}
};

class AKBSJoint : public AKConstraint
{
	DECLARE_CLASS(AKBSJoint, AKConstraint, 0, Engine)
public:
	AKBSJoint() {}
};

class AKConeLimit : public AKConstraint
{
	DECLARE_CLASS(AKConeLimit, AKConstraint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AKCONELIMIT_MEMBERS)
	AKConeLimit() {}
};

class AKCarWheelJoint : public AKConstraint
{
	DECLARE_CLASS(AKCarWheelJoint, AKConstraint, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AKCARWHEELJOINT_MEMBERS)
	AKCarWheelJoint() {}
};

// The statistics lines that vehicle script makes ("<object name>_<DataName>",
// created when missing; Physics/ZrSVehicle.cpp): at most this many lines,
// names cut to this many characters.
enum
{
	VEHICLE_GRAPH_MaxLines = 64,
	VEHICLE_GRAPH_MaxName = 64,
};
void appVehicleGraphData(UObject* Vehicle, const FString& DataName, FLOAT DataValue);

class AKVehicle : public AVehicle
{
	DECLARE_CLASS(AKVehicle, AVehicle, 0, Engine)
public:
	AKVehicle() {}
	// Adds a point to the statistics line "<object name>_<DataName>".
	void GraphData(const FString& DataName, FLOAT DataValue);
	void execGraphData(FFrame& Stack, void* Result);
};

class AKTire : public AKActor
{
	DECLARE_CLASS(AKTire, AKActor, 0, Engine)
public:
	AKTire() {}
};

// A wheel of a simple wheeled vehicle: not a body but a ground probe that
// keeps at most one contact between the chassis and the world. Inputs
// (steering, traction, friction, slip, axle torque, spin) are set by script
// each sub-step; setup fields are content defaults; the rest the vehicle
// code writes. ContactGroup is the wheel's contact group in the kit. The
// two curves are a drive model's (|SkidSpeed| to the longitudinal friction
// coefficient, SkidAngle to the lateral slip); the wheel itself never reads
// them.
#define ZR_USVEHICLEWHEEL_MEMBERS(M)                                                                                   \
	M(FLOAT, FLOAT, SteerAngle, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, TractionForce, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, ForwardFriction, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, SideFriction, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, ForwardSlip, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, SideSlip, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, AxleTorque, 1, 0, "")                                                                              \
	M(NAME, FNameNoInit, WheelBone, 1, 0, "")                                                                          \
	M(BYTE, BYTE, SpinAxis, 1, 0, "")                                                                                  \
	M(BYTE, BYTE, SteerAxis, 1, 0, "")                                                                                 \
	M(STRUCT, FVectorNoInit, WheelBoneOffset, 1, 0, "Vector")                                                          \
	M(FLOAT, FLOAT, Radius, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, SpringSoftness, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, PenetrationScale, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, PenetrationBias, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, Bounciness, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, MaxGripForce, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, SpringTravel, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, CenterRaise, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, MaxVisualCompression, 1, 0, "")                                                                    \
	M(NAME, FNameNoInit, SupportBone, 1, 0, "")                                                                        \
	M(BYTE, BYTE, SupportBoneAxis, 1, 0, "")                                                                           \
	M(STRUCT, FVectorNoInit, LocalCenter, 1, 0, "Vector")                                                              \
	M(FLOAT, FLOAT, SupportPivotDistance, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTouchingGround, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, NormalForce, 1, 0, "")                                                                             \
	M(STRUCT, FVectorNoInit, RollDirection, 1, 0, "Vector")                                                            \
	M(STRUCT, FVectorNoInit, AxleDirection, 1, 0, "Vector")                                                            \
	M(FLOAT, FLOAT, SpinRate, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, SkidAngle, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, SkidSpeed, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, Compression, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, SpinAngle, 1, 0, "")                                                                               \
	M(POINTER, void*, ContactGroup, 1, CPF_Native | CPF_Transient, "")                                                 \
	M(FLOAT, FLOAT, WheelInertia, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHandbrakeWheel, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, SteerType, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, HandbrakeFrictionFactor, 1, 0, "")                                                                 \
	M(FLOAT, FLOAT, HandbrakeSlipFactor, 1, 0, "")                                                                     \
	M(STRUCT, FInterpCurve, LongFrictionCurve, 1, 0, "InterpCurve")                                                    \
	M(STRUCT, FInterpCurve, LatSlipCurve, 1, 0, "InterpCurve")

// The vehicle's wheels, in a fixed order, and whether any touched the
// ground in the latest contact update.
#define ZR_ASVEHICLE_MEMBERS(M)                                                                                        \
	M(ARRAY, TArrayNoInit<USVehicleWheel*>, Wheels, 1, 0, "object:SVehicleWheel")                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAnyWheelTouching, 1, 0, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")

// A bone axis: rotations about X are a rotator's Roll, about Y its Pitch,
// about Z its Yaw.
enum EBoneAxis
{
	BAXIS_X = 0,
	BAXIS_Y = 1,
	BAXIS_Z = 2,
};

class USVehicleWheel : public UObject
{
	DECLARE_CLASS(USVehicleWheel, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USVEHICLEWHEEL_MEMBERS)
	USVehicleWheel() {}
	// A wheel that goes ends its contact group.
	void Destroy() override;
};

// A vehicle simulated as one rigid body, the chassis, whose wheels are
// ground probes (Physics/ZrSVehicle.cpp: placement, forces, tick, posing;
// RigidBody/ZrSVehicleContacts.cpp: contacts and tyres).
class ASVehicle : public AVehicle
{
	DECLARE_CLASS(ASVehicle, AVehicle, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ASVEHICLE_MEMBERS)
	ASVehicle() {}

	void PostEditChange() override;
	void PostNetReceive() override;
	void PostNetReceiveLocation() override;
	void TickAuthoritative(FLOAT DeltaSeconds) override;
	void TickSimulated(FLOAT DeltaSeconds) override;
	void PostBeginPlay() override;
	void setPhysics(BYTE NewPhysics, AActor* NewFloor = nullptr, FVector NewFloorV = FVector(0, 0, 1)) override;
	void physKarma(FLOAT DeltaTime) override;
	void preKarmaStep(FLOAT DeltaTime) override;
	void preContactUpdate() override;
	// The per-sub-step vehicle code of subclasses; empty here.
	virtual void UpdateVehicle(FLOAT /*DeltaTime*/) {}

	// Adds a point to the statistics line "<object name>_<DataName>".
	void GraphData(const FString& DataName, FLOAT DataValue);
	// Script natives, found by name: GraphData, and UpdateVehicle, which
	// runs the virtual UpdateVehicle.
	void execGraphData(FFrame& Stack, void* Result);
	void execUpdateVehicle(FFrame& Stack, void* Result);
	// The wheels simulated: the first ones that are not null, at most this
	// many.
	enum
	{
		MaxSimulatedWheels = 32,
	};
};

// The vehicle classes' natives by name ("intASVehicleexecGraphData",
// "intAKVehicleexecGraphData").
void* appFindEngineSVehicleNative(const TCHAR* Name);
void* appFindEngineKVehicleNative(const TCHAR* Name);

// Ends every wheel's contact group of a vehicle (before its chassis body or
// its world goes away).
void KTermSVehicleDynamics(ASVehicle* Vehicle);

ZR_MEMBER_TABLE(UKarmaParamsCollision, ZR_UKARMAPARAMSCOLLISION_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UKarmaParams, ZR_UKARMAPARAMS_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UKarmaParamsRBFull, ZR_UKARMAPARAMSRBFULL_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UKMeshProps, ZR_UKMESHPROPS_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AKRepulsor, ZR_AKREPULSOR_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AKConstraint, ZR_AKCONSTRAINT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AKHinge, ZR_AKHINGE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AKConeLimit, ZR_AKCONELIMIT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AKCarWheelJoint, ZR_AKCARWHEELJOINT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USVehicleWheel, ZR_USVEHICLEWHEEL_MEMBERS, ZR_NO_EVENTS)
// The events a simple vehicle raises: after each network update of it
// (clients) and when a craft's parameters change.
#define ZR_ASVEHICLE_EVENTS(E, P)                                                                                      \
	E(VehicleStateReceived, )                                                                                          \
	E(SVehicleUpdateParams, )
ZR_MEMBER_TABLE(ASVehicle, ZR_ASVEHICLE_MEMBERS, ZR_ASVEHICLE_EVENTS)

// The script classes of the rigid-body layer, X(Class, SuperClass), super
// classes first, and their registration order.
#define ZR_KARMA_CLASS_TABLES(X)                                                                                       \
	X(UKarmaParamsCollision, UObject)                                                                                  \
	X(UKarmaParams, UKarmaParamsCollision)                                                                             \
	X(UKarmaParamsRBFull, UKarmaParams)                                                                                \
	X(UKarmaParamsSkel, UKarmaParams)                                                                                  \
	X(UKMeshProps, UObject)                                                                                            \
	X(AKActor, AActor)                                                                                                 \
	X(AKRepulsor, AActor)                                                                                              \
	X(AKConstraint, AKActor)                                                                                           \
	X(AKHinge, AKConstraint)                                                                                           \
	X(AKBSJoint, AKConstraint)                                                                                         \
	X(AKConeLimit, AKConstraint)                                                                                       \
	X(AKCarWheelJoint, AKConstraint)                                                                                   \
	X(AKVehicle, AVehicle)                                                                                             \
	X(AKTire, AKActor)                                                                                                 \
	X(USVehicleWheel, UObject)                                                                                         \
	X(ASVehicle, AVehicle)
#define ZR_KARMA_CLASSES(X)                                                                                            \
	X(AKRepulsor)                                                                                                      \
	X(AKVehicle)                                                                                                       \
	X(AKTire)                                                                                                          \
	X(AKActor)                                                                                                         \
	X(UKarmaParamsSkel)                                                                                                \
	X(UKarmaParams)                                                                                                    \
	X(UKarmaParamsCollision)                                                                                           \
	X(UKarmaParamsRBFull)                                                                                              \
	X(UKMeshProps)                                                                                                     \
	X(AKCarWheelJoint)                                                                                                 \
	X(AKConstraint)                                                                                                    \
	X(AKConeLimit)                                                                                                     \
	X(AKHinge)                                                                                                         \
	X(AKBSJoint)                                                                                                       \
	X(USVehicleWheel)                                                                                                  \
	X(ASVehicle)

/*-----------------------------------------------------------------------------
    The layer's global data.
-----------------------------------------------------------------------------*/

// The debug-draw flags (KGData->DebugDrawFlags), switched by the console
// command "KDRAW <word>".
enum EKDebugDraw
{
	KDRAW_Collision = 0x01, // "COLLISION": every body's collision shape
	KDRAW_Contacts = 0x02,  // "CONTACTS": the last step's contacts
	KDRAW_Repulsors = 0x04, // "REPULSORS": the repulsors' probes
	KDRAW_Wheel = 0x08,     // "WHEEL": the wheel lines of vehicles
	KDRAW_Joints = 0x10,    // "JOINTS": every constraint's position and axes
	KDRAW_Limits = 0x20,    // "LIMITS": the constraints' limits
	KDRAW_Origins = 0x100,  // "ORIGINS": the joined bodies' origins
};

// The layer's global data: made by KInitGameKarma, freed by KTermGameKarma
// once its shutdown flag is set and no geometry remains.
struct KGDataRecord
{
	UBOOL bShutdown = 0;
	// Set by the level's rigid-body step, cleared after the actor pass.
	UBOOL bSteppedThisTick = 0;
	DWORD DebugDrawFlags = 0;
	// The bounds of one step: the sub-step length (seconds), the sub-steps
	// one tick may take, the bodies a level may hold and the contacts one
	// sub-step may make.
	FLOAT SubStepSeconds = 1.f / 100.f;
	INT MaxSubSteps = 10;
	INT MaxBodies = 1024;
	INT MaxContacts = 4096;
	// Collision geometries cached on meshes: the data stays while any does.
	INT MeshGeometries = 0;
	// Lines handed to KLineDraw.
	INT LinesDrawn = 0;
};
extern KGDataRecord* KGData;

/*-----------------------------------------------------------------------------
    Operations.
-----------------------------------------------------------------------------*/

// The game's data (the engine's Init) and its end (the engine's Destroy).
void KInitGameKarma();
void KTermGameKarma();
// The level's world: made at the start of play, ended with the level.
void KInitLevelKarma(ULevel* Level);
void KTermLevelKarma(ULevel* Level);
// Steps the level's world by DeltaSeconds in fixed sub-steps.
void KTickLevelKarma(ULevel* Level, FLOAT DeltaSeconds);
// One sub-step of the level's world: the contact update of every simulated
// actor, the pre-step of each awake body's actor, then the solver. A step
// of 0 or less, or one that is not finite, is refused.
void KWorldStepSafeTime(ULevel* Level, FLOAT DeltaSeconds);

// Moves an actor's body toward State over the next ticks (what a true
// answer of the event KUpdateState does); a zero or non-finite quaternion
// and non-finite or huge values are refused. True when taken.
UBOOL KUpdateRigidBodyState(AActor* Actor, const FKRigidBodyState& State);
// The force and torque the actor's body has gathered for its next solve
// (what KAddForces and the pre-step added, gravity included), as the body
// holds them; zero and false for an actor without a body. The solve clears
// them.
UBOOL KGetGatheredForce(AActor* Actor, FVector& Force, FVector& Torque);
// What a level's world holds and did in its last tick: bodies, joints,
// awake bodies, contacts of the last sub-step, sub-steps of the last tick
// and of all time.
struct FKarmaWorldStats
{
	INT Bodies = 0;
	INT Joints = 0;
	INT Awake = 0;
	INT Contacts = 0;
	INT SubSteps = 0;
	INT TotalSteps = 0;
};
FKarmaWorldStats KLevelWorldStats(ULevel* Level);

// Whether the actor is a rigid-body constraint.
UBOOL appIsKarmaConstraint(const AActor* Actor);
// An actor's rigid-body state for its physics mode and parameters.
void KInitActorKarma(AActor* Actor);
// Ends the actor's rigid-body state (its body, model and joints, or its
// constraint), and takes it out of the level's contact generators.
void KTermActorKarma(AActor* Actor);
// Ends a PHYS_Karma actor's dynamics (its body and model).
void KTermActorDynamics(AActor* Actor);
// Ends a constraint's joint.
void KTermConstraintKarma(AActor* Constraint);
// Forgets the contact pairs of the actor's model.
void KGoodbyeActorAffectedPairs(AActor* Actor);
// Adds the actor to (or removes it from) the level's contact generators.
void KActorContactGen(AActor* Actor, UBOOL bOn);
// A ragdoll tri-list buffer (ULevel::TriListData): one live ragdoll holds
// one, so the level's buffers bound its live ragdolls. It counts the level
// contacts its ragdoll's parts made in the last sub-step.
struct _KarmaTriListData
{
	AActor* Holder;
	INT Contacts;
};
typedef _KarmaTriListData KarmaTriListData;
// Prepares a buffer: held by none.
void KarmaTriListDataInit(_KarmaTriListData* Data);
// The level's buffers at its start (unless its info has bNoRigidBodies:
// RagdollBuffers of them, tagged "RAGDOLL TRILIST"), and their end with the
// level.
void KInitLevelRagdollBuffers(ULevel* Level);
void KTermLevelRagdollBuffers(ULevel* Level);
// Ends a mesh's or a skeleton's rigid-body data.
void KTermStaticMeshCollision(UStaticMesh* Mesh);
void KTermSkeletonKarma(USkeletalMeshInstance* Instance);

// Ragdolls: a part body per bone that mainly skins vertices (a box around
// those vertices in the bone's frame, mass by volume out of the parameters'
// Mass), joined to the nearest ancestor's part by a ball and socket with a
// cone limit. Starting one needs a free tri-list buffer of the level; at
// most KRAGDOLL_MaxParts parts and KRAGDOLL_MaxLifters lifters. True when
// the ragdoll runs.
enum
{
	KRAGDOLL_MaxParts = 64,
	KRAGDOLL_MaxLifters = 16,
};
UBOOL KInitSkeletonKarma(USkeletalMeshInstance* Instance);
// Whether the actor's level has a free buffer; freeing one by freezing the
// oldest live ragdoll.
UBOOL KIsRagdollAvailable(ULevel* Level);
void KMakeRagdollAvailable(ULevel* Level);
// Freezes the actor's ragdoll: its parts stop for good where they are
// (static shapes), its pose stays and its buffer is free again.
void KFreezeRagdoll(AActor* Actor);
// The actor's live ragdoll's instance, or null.
USkeletalMeshInstance* KRagdollOf(AActor* Actor);
// The part model of a bone (its own or its nearest ancestor's), or null.
FKarmaModel* KRagdollPartOfBone(USkeletalMeshInstance* Instance, INT Bone);
// Sets every part's velocity (world units per second) and spin (radians
// per second), or adds them; non-finite or huge values are refused.
UBOOL KSetSkelVel(AActor* Actor, const FVector& Velocity, const FVector& AngVelocity, UBOOL bAdd);
// The ragdoll's mass in kilograms (0 without one).
FLOAT KGetSkelMass(AActor* Actor);
// Bone lifters: push the bone's part up toward LiftSpeed (world units per
// second) with at most MaxForce newtons. True when added.
UBOOL KAddBoneLifter(AActor* Actor, FName BoneName, FLOAT LiftSpeed, FLOAT MaxForce);
void KRemoveLifterFromBone(AActor* Actor, FName BoneName);
void KRemoveAllBoneLifters(AActor* Actor);
// How far a ragdoll joint's limb has swung from where it started
// (degrees); the cone keeps it near KRAGDOLL_ConeDegrees (45).
FLOAT KRagdollJointSwing(USkeletalMeshInstance* Instance, INT Joint);

// Console commands ("KDRAW <word>"); true when the command was one.
UBOOL KExecCommand(const TCHAR* Cmd, FOutputDevice* Ar);
// The rigid-body part of an actor's map check.
void KCheckActor(AActor* Actor);
// Draws a model's debug lines under DrawFlags through LineFn.
typedef void (*KLineDrawFn)(const FVector& Start, const FVector& End, const FColor& Color);
void KModelDraw(FKarmaModel* Model, INT DrawFlags, KLineDrawFn LineFn);
// The line callback: one line into the frame's line batcher.
void KLineDraw(const FVector& Start, const FVector& End, const FColor& Color);
// Draws the level's constraints (joints, limits, origins).
void KLevelDebugDrawConstraints(ULevel* Level);

/*-----------------------------------------------------------------------------
    The model's queries (for the mesh code and tests).
-----------------------------------------------------------------------------*/

// The model's axis-aligned box in metres.
void McdModelGetAABB(FKarmaModel* Model, float Min[3], float Max[3]);
// Whether the segment from Start to End (metres) meets the model: the point,
// normal and distance along the segment (metres).
struct McdLineSegIntersectResult
{
	float Position[3];
	float Normal[3];
	float Distance;
};
typedef int (*McdLineSegIntersectFn)(FKarmaModel* Model, const float Start[3], const float End[3],
                                     McdLineSegIntersectResult* Result);
McdLineSegIntersectFn McdGeometryGetLineSegIntersectFnPtr(FKarmaModel* Model);
// The model's update after its owner moved: a model without a dynamic body
// takes its owner's pose; a frozen ragdoll's parts, its box and its bones'
// poses move by the owner's change of place and turn since they were last
// placed.
void McdModelUpdate(FKarmaModel* Model);
