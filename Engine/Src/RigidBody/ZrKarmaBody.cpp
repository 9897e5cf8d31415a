// Actors' rigid bodies: made from the actor's parameters and collision for
// PHYS_Karma, ended with the actor's dynamics, stepped into the actor
// through the level's move, and the actor's body operations (wake, forces,
// impulses, state).
#include "ZrKarmaPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// The largest speeds a body may reach before it counts as gone from the
// world (metres per second, radians per second) and the farthest it may be
// (metres).
const dReal MAX_BODY_SPEED = 1000.0;
const dReal MAX_BODY_SPIN = 1000.0;
const dReal MAX_BODY_DISTANCE = 20000.0;
// Forces, torques and impulses beyond this are refused.
const FLOAT MAX_PUSH = 1e9f;

// The shape of the actor's body from its cylinder: a box of its radius and
// height, or a sphere of its radius; a bad or tiny extent is refused for
// one unit.
void ShapeOf(AActor* Actor, FKarmaModel* M, UBOOL bSphere)
{
	FLOAT R = Actor->CollisionRadius;
	FLOAT H = Actor->CollisionHeight;
	if (!appKarmaFinite(R) || R < 0.5f || R > 1e5f)
	{
		appKarmaRefuse(M, KFIELD_Extent, TEXT("a collision radius that is not finite, under 0.5 or too large"));
		R = 1.f;
	}
	if (!appKarmaFinite(H) || H < 0.5f || H > 1e5f)
	{
		if (!bSphere)
			appKarmaRefuse(M, KFIELD_Extent, TEXT("a collision height that is not finite, under 0.5 or too large"));
		H = 1.f;
	}
	M->bSphere = bSphere;
	M->Radius = R;
	M->HalfExtent = bSphere ? FVector(R, R, R) : FVector(R, R, H);
	// A box of its own half sizes.
	UKarmaParams* Params = Cast<UKarmaParams>(Actor->KParams);
	if (!bSphere && Params && !Params->BoxExtent.IsZero())
	{
		const FVector& E = Params->BoxExtent;
		if (appKarmaSaneVector(E, 1e5f) && E.X >= 0.5f && E.Y >= 0.5f && E.Z >= 0.5f)
			M->HalfExtent = E;
		else
			appKarmaRefuse(M, KFIELD_Extent, TEXT("a box extent that is not finite, under 0.5 or too large"));
	}
}

// Damping that ODE takes: finite, in [0, 1].
FLOAT DampingOf(FKarmaModel* M, FLOAT Value)
{
	if (!appKarmaFinite(Value) || Value < 0.f || Value > 1.f)
	{
		appKarmaRefuse(M, KFIELD_Damping, TEXT("a damping outside 0..1"));
		return 0.f;
	}
	return Value;
}

// The mass record of the body: the shape's own, or the parameters' full
// inertia when they give one that is sound.
void MassOf(FKarmaModel* M, UKarmaParams* Params, dMass& Mass)
{
	FLOAT Kilograms = Params ? Params->Mass : 1.f;
	if (!appKarmaSaneMass(Kilograms))
	{
		appKarmaRefuse(M, KFIELD_Mass, TEXT("a mass that is not finite, 0 or less, or too large"));
		Kilograms = 1.f;
	}
	dMassSetZero(&Mass);
	if (M->bSphere)
		dMassSetSphereTotal(&Mass, Kilograms, M->Radius * K_U2MEScale);
	else
		dMassSetBoxTotal(&Mass, Kilograms, 2 * M->HalfExtent.X * K_U2MEScale, 2 * M->HalfExtent.Y * K_U2MEScale,
		                 2 * M->HalfExtent.Z * K_U2MEScale);
	if (UKarmaParamsRBFull* Full = Cast<UKarmaParamsRBFull>(Params))
	{
		UBOOL bGiven = 0;
		for (INT i = 0; i < 6; i++)
			bGiven |= Full->InertiaTensor[i] != 0.f;
		if (!bGiven)
			return;
		if (!appKarmaSaneInertia(Full->InertiaTensor))
		{
			appKarmaRefuse(M, KFIELD_Inertia, TEXT("an inertia tensor that is not positive definite"));
			return;
		}
		const FLOAT* I = Full->InertiaTensor;
		dMass Given;
		dMassSetParameters(&Given, Kilograms, 0, 0, 0, I[0], I[3], I[5], I[1], I[2], I[4]);
		if (dMassCheck(&Given))
			Mass = Given;
		else
			appKarmaRefuse(M, KFIELD_Inertia, TEXT("an inertia tensor that breaks the triangle inequality"));
	}
}

void PoseBody(FKarmaModel* M, const FVector& Location, const FRotator& Rotation)
{
	dReal P[3];
	appKarmaToMetres(Location, P);
	dMatrix3 R;
	appKarmaRotatorToMatrix(Rotation, R);
	if (M->Body)
	{
		dBodySetPosition(M->Body, P[0], P[1], P[2]);
		dBodySetRotation(M->Body, R);
	}
	else
	{
		dGeomSetPosition(M->Geom, P[0], P[1], P[2]);
		dGeomSetRotation(M->Geom, R);
	}
}

void TakeOutOfContactGen(AActor* Actor)
{
	if (Actor->XLevel)
		Actor->XLevel->KContactGenActors.RemoveItem(Actor);
}
} // namespace

/*-----------------------------------------------------------------------------
    Models.
-----------------------------------------------------------------------------*/

void appKarmaDestroyModel(FKarmaModel* M)
{
	if (!M)
		return;
	FKarmaWorld* W = M->World;
	if (!M->bRemoved)
	{
		// A ragdoll's part goes with the whole ragdoll.
		if (M->Skeleton)
		{
			KTermSkeletonKarma(M->Skeleton);
			return;
		}
		if (W)
		{
			for (INT i = W->Joints.Num() - 1; i >= 0; i--)
				if (i < W->Joints.Num() && (W->Joints(i)->Model1 == M || W->Joints(i)->Model2 == M))
					appKarmaDestroyJoint(W->Joints(i));
			appKarmaForgetKitBody(W, M);
		}
		// ODE takes the body out of its joints (the step's contacts among
		// them), so a body ended before the solve takes no part in it.
		if (M->Geom)
			dGeomDestroy(M->Geom);
		if (M->Body)
			dBodyDestroy(M->Body);
		M->Geom = nullptr;
		M->Body = nullptr;
		if (M->Owner && appKarmaFindModel(M->Owner) == M)
			appKarmaSetModel(M->Owner, nullptr);
		M->Owner = nullptr;
		M->bRemoved = 1;
	}
	// While the world steps the record stays in its list until the step
	// is over.
	if (W && W->Stepping > 0)
		return;
	if (W)
		W->Models.RemoveItem(M);
	delete M;
}

UBOOL appIsKarmaConstraint(const AActor* Actor)
{
	return Actor && const_cast<AActor*>(Actor)->IsA(AKConstraint::StaticClass());
}

void KInitActorKarma(AActor* Actor)
{
	guard(KInitActorKarma);
	if (!Actor || Actor->bDeleteMe || (Actor->Physics != PHYS_Karma && Actor->Physics != PHYS_KarmaRagDoll))
		return;
	FKarmaWorld* W = appKarmaWorldOf(Actor->XLevel);
	if (!W || !KGData)
		return;
	// A ragdoll: its skeleton's parts.
	if (Actor->Physics == PHYS_KarmaRagDoll)
	{
		if (appKarmaFindModel(Actor))
			return;
		if (Actor->Mesh)
			if (UMeshInstance* Inst = Actor->Mesh->MeshGetInstance(Actor))
				if (USkeletalMeshInstance* Skel = Inst->GetUSkeletalMeshInstance())
					KInitSkeletonKarma(Skel);
		return;
	}
	if (AKConstraint* C = Cast<AKConstraint>(Actor))
	{
		if (!C->JointData && W->PendingConstraints.FindItemIndex(C) == INDEX_NONE && !appKarmaMakeJoint(W, C))
			W->PendingConstraints.AddItem(C);
		return;
	}
	if (appKarmaFindModel(Actor))
		return;
	if (W->Models.Num() >= KGData->MaxBodies)
	{
		if (!W->bWarnedBodies)
			GLog->Logf(NAME_Warning, TEXT("Rigid bodies: a level holds at most %i bodies; %s has none"),
			           KGData->MaxBodies, Actor->GetName());
		W->bWarnedBodies = 1;
		return;
	}
	if (!appKarmaFinite(Actor->Location) || !appKarmaSaneVector(Actor->Location, 1e6f))
	{
		GLog->Logf(NAME_Warning, TEXT("Rigid body %s: refused a location that is not finite"), Actor->GetName());
		return;
	}
	UKarmaParamsCollision* Collision = Cast<UKarmaParamsCollision>(Actor->KParams);
	UKarmaParams* Params = Cast<UKarmaParams>(Actor->KParams);

	FKarmaModel* M = new FKarmaModel;
	M->Owner = Actor;
	M->World = W;
	ShapeOf(Actor, M, Params && Params->bSphereShape);
	if (Collision)
	{
		M->Friction = Collision->Friction;
		if (!appKarmaFinite(M->Friction) || M->Friction < 0.f || M->Friction > 100.f)
		{
			appKarmaRefuse(M, KFIELD_Friction, TEXT("a friction outside 0..100"));
			M->Friction = 0.6f;
		}
		M->Restitution = Collision->Restitution;
		if (!appKarmaFinite(M->Restitution) || M->Restitution < 0.f || M->Restitution > 1.f)
		{
			appKarmaRefuse(M, KFIELD_Restitution, TEXT("a restitution outside 0..1"));
			M->Restitution = 0.f;
		}
	}
	if (Params)
	{
		M->GravityScale = appKarmaFinite(Params->GravityScale) && std::fabs(Params->GravityScale) <= 100.f
		                      ? Params->GravityScale
		                      : 1.f;
		M->MaxSpeed = appKarmaFinite(Params->MaxSpeed) && Params->MaxSpeed > 0.f ? Params->MaxSpeed : 0.f;
	}
	if (M->bSphere)
		M->Geom = dCreateSphere(W->Space, M->Radius * K_U2MEScale);
	else
		M->Geom = dCreateBox(W->Space, 2 * M->HalfExtent.X * K_U2MEScale, 2 * M->HalfExtent.Y * K_U2MEScale,
		                     2 * M->HalfExtent.Z * K_U2MEScale);
	dGeomSetData(M->Geom, M);
	M->Body = dBodyCreate(W->World);
	dMass Mass;
	MassOf(M, Params, Mass);
	dBodySetMass(M->Body, &Mass);
	dGeomSetBody(M->Geom, M->Body);
	if (Params)
	{
		dBodySetLinearDamping(M->Body, DampingOf(M, Params->LinearDamping));
		dBodySetAngularDamping(M->Body, DampingOf(M, Params->AngularDamping));
	}
	PoseBody(M, Actor->Location, Actor->Rotation);
	if (appKarmaSaneVector(Actor->Velocity, 1e5f))
	{
		dReal V[3];
		appKarmaToMetres(Actor->Velocity, V);
		dBodySetLinearVel(M->Body, V[0], V[1], V[2]);
	}
	if (Params && Params->bStartAsleep)
		dBodyDisable(M->Body);
	W->Models.AddItem(M);
	appKarmaSetModel(Actor, M);
	if (Actor->bBlockKarma && Actor->bCollideActors)
		KActorContactGen(Actor, 1);
	unguard;
}

void KTermActorDynamics(AActor* Actor)
{
	guard(KTermActorDynamics);
	if (!Actor)
		return;
	if (ASVehicle* V = Cast<ASVehicle>(Actor))
		KTermSVehicleDynamics(V);
	appKarmaDestroyModel(appKarmaFindModel(Actor));
	unguard;
}

void KTermActorKarma(AActor* Actor)
{
	guard(KTermActorKarma);
	if (!Actor)
		return;
	if (appIsKarmaConstraint(Actor))
		KTermConstraintKarma(Actor);
	if (ASVehicle* V = Cast<ASVehicle>(Actor))
		KTermSVehicleDynamics(V);
	appKarmaDestroyModel(appKarmaFindModel(Actor));
	TakeOutOfContactGen(Actor);
	unguard;
}

void KGoodbyeActorAffectedPairs(AActor* Actor)
{
	guard(KGoodbyeActorAffectedPairs);
	// Pairs are found anew each step: forgetting them is dropping the
	// actor's recorded contacts.
	if (FKarmaModel* M = appKarmaFindModel(Actor))
		M->Contacts.Empty();
	unguard;
}

void KActorContactGen(AActor* Actor, UBOOL bOn)
{
	guard(KActorContactGen);
	if (!Actor || !Actor->XLevel)
		return;
	TArray<AActor*>& Gens = Actor->XLevel->KContactGenActors;
	if (!bOn)
		Gens.RemoveItem(Actor);
	else if (!Actor->bDeleteMe && Actor->bBlockKarma && Actor->bCollideActors && appKarmaFindModel(Actor))
		Gens.AddUniqueItem(Actor);
	unguard;
}

void KTermStaticMeshCollision(UStaticMesh* /*Mesh*/)
{
	KTermGameKarma();
}


/*-----------------------------------------------------------------------------
    The actor's body operations.
-----------------------------------------------------------------------------*/

UBOOL AActor::KIsAwake()
{
	FKarmaModel* M = getKModel();
	return M && M->Body && dBodyIsEnabled(M->Body);
}

void AActor::KWake()
{
	FKarmaModel* M = getKModel();
	if (M && M->Body && !M->bOutOfWorld)
		dBodyEnable(M->Body);
}

void AActor::KAddForces(FVector Force, FVector Torque)
{
	FKarmaModel* M = getKModel();
	if (!M || !M->Body)
		return;
	if (!appKarmaSaneVector(Force, MAX_PUSH))
		appKarmaRefuse(M, KFIELD_Force, TEXT("a force that is not finite or too large"));
	else
		dBodyAddForce(M->Body, Force.X, Force.Y, Force.Z);
	if (!appKarmaSaneVector(Torque, MAX_PUSH))
		appKarmaRefuse(M, KFIELD_Torque, TEXT("a torque that is not finite or too large"));
	else
		dBodyAddTorque(M->Body, Torque.X, Torque.Y, Torque.Z);
}

void AActor::KAddImpulse(FVector Impulse, FVector Position, FName BoneName)
{
	FKarmaModel* M = getKModel();
	// A ragdoll's bone: its part.
	if (BoneName != NAME_None)
		if (USkeletalMeshInstance* Skel = KRagdollOf(this))
			if (FKarmaModel* Part = KRagdollPartOfBone(Skel, Skel->MatchRefBone(BoneName)))
				M = Part;
	if (!M || !M->Body || !KGData)
		return;
	if (!appKarmaSaneVector(Impulse, MAX_PUSH) || !appKarmaSaneVector(Position, 1e6f))
	{
		appKarmaRefuse(M, KFIELD_Impulse, TEXT("an impulse or position that is not finite or too large"));
		return;
	}
	// Engine units (kilogram units per second) to metres; ODE takes it as
	// the force that gives it over one sub-step.
	dVector3 F;
	dWorldImpulseToForce(M->World->World, KGData->SubStepSeconds, Impulse.X * K_U2MEScale,
	                     Impulse.Y * K_U2MEScale, Impulse.Z * K_U2MEScale, F);
	if (Position.IsZero())
		dBodyAddForce(M->Body, F[0], F[1], F[2]);
	else
	{
		dReal P[3];
		appKarmaToMetres(Position, P);
		dBodyAddForceAtPos(M->Body, F[0], F[1], F[2], P[0], P[1], P[2]);
	}
	dBodyEnable(M->Body);
}

void AActor::KAddAngularImpulse(FVector AngImpulse)
{
	FKarmaModel* M = getKModel();
	if (!M || !M->Body || !KGData)
		return;
	if (!appKarmaSaneVector(AngImpulse, MAX_PUSH))
	{
		appKarmaRefuse(M, KFIELD_Impulse, TEXT("an angular impulse that is not finite or too large"));
		return;
	}
	dVector3 T;
	dWorldImpulseToForce(M->World->World, KGData->SubStepSeconds, AngImpulse.X, AngImpulse.Y, AngImpulse.Z, T);
	dBodyAddTorque(M->Body, T[0], T[1], T[2]);
	dBodyEnable(M->Body);
}

void AActor::KGetRigidBodyState(FKRigidBodyState* State)
{
	if (!State)
		return;
	FKarmaModel* M = getKModel();
	if (!M || !M->Body)
	{
		State->Position = FVector(0, 0, 0);
		State->Quaternion = FQuat(0, 0, 0, 1);
		State->LinVel = FVector(0, 0, 0);
		State->AngVel = FVector(0, 0, 0);
		return;
	}
	State->Position = appKarmaToUnits(dBodyGetPosition(M->Body));
	const dReal* Q = dBodyGetQuaternion(M->Body);
	State->Quaternion = FQuat(FLOAT(Q[1]), FLOAT(Q[2]), FLOAT(Q[3]), FLOAT(Q[0]));
	State->LinVel = appKarmaToUnits(dBodyGetLinearVel(M->Body));
	State->AngVel = appKarmaVec(dBodyGetAngularVel(M->Body));
}

UBOOL KUpdateRigidBodyState(AActor* Actor, const FKRigidBodyState& State)
{
	FKarmaModel* M = Actor ? Actor->getKModel() : nullptr;
	if (!M || !M->Body)
		return 0;
	if (!appKarmaSaneQuat(State.Quaternion))
	{
		appKarmaRefuse(M, KFIELD_Quaternion, TEXT("a state whose quaternion is zero or not finite"));
		return 0;
	}
	if (!appKarmaSaneVector(State.Position, 1e6f) || !appKarmaSaneVector(State.LinVel, 1e5f) ||
	    !appKarmaSaneVector(State.AngVel, FLOAT(MAX_BODY_SPIN)))
	{
		appKarmaRefuse(M, KFIELD_State, TEXT("a state that is not finite or out of range"));
		return 0;
	}
	M->Target = State;
	M->Target.Quaternion.Normalize();
	M->bHasTarget = 1;
	return 1;
}

void AActor::preContactUpdate()
{
	if (FKarmaModel* M = getKModel())
		if (M->Body && KGData)
			appKarmaApplyRepulsors(this, M, KGData->SubStepSeconds);
}

void AActor::preKarmaStep(FLOAT /*DeltaTime*/) {}

/*-----------------------------------------------------------------------------
    The per-tick step of PHYS_Karma: the actor follows its body.
-----------------------------------------------------------------------------*/

namespace
{
// Moves the body toward the state that KUpdateState asked for: half way
// each tick, at once when it is far off or close enough.
void FollowTarget(FKarmaModel* M)
{
	const FKRigidBodyState& T = M->Target;
	dReal Goal[3];
	appKarmaToMetres(T.Position, Goal);
	const dReal* P = dBodyGetPosition(M->Body);
	const dReal D[3] = {Goal[0] - P[0], Goal[1] - P[1], Goal[2] - P[2]};
	const dReal Dist = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
	const dReal* Q = dBodyGetQuaternion(M->Body);
	const FQuat Now{FLOAT(Q[1]), FLOAT(Q[2]), FLOAT(Q[3]), FLOAT(Q[0])};
	const UBOOL bSnap = Dist > 4.0 || Dist < 0.01;
	const FLOAT Alpha = bSnap ? 1.f : 0.5f;
	FQuat Blend;
	FastSlerpNormQuat(&Now, &T.Quaternion, Alpha, &Blend);
	if (!appKarmaSaneQuat(Blend))
		Blend = T.Quaternion;
	Blend.Normalize();
	dBodySetPosition(M->Body, P[0] + D[0] * Alpha, P[1] + D[1] * Alpha, P[2] + D[2] * Alpha);
	const dQuaternion OdeQ = {Blend.W, Blend.X, Blend.Y, Blend.Z};
	dBodySetQuaternion(M->Body, OdeQ);
	dBodySetLinearVel(M->Body, T.LinVel.X * K_U2MEScale, T.LinVel.Y * K_U2MEScale, T.LinVel.Z * K_U2MEScale);
	dBodySetAngularVel(M->Body, T.AngVel.X, T.AngVel.Y, T.AngVel.Z);
	if (!M->bOutOfWorld)
		dBodyEnable(M->Body);
	if (bSnap)
		M->bHasTarget = 0;
}

// A body that left the world: below its zone's kill height, outside every
// zone, too far or too fast. It sleeps for good and its actor hears
// FellOutOfWorld as a falling actor would.
UBOOL LeftTheWorld(AActor* Actor, FKarmaModel* M)
{
	const dReal* V = dBodyGetLinearVel(M->Body);
	const dReal* W = dBodyGetAngularVel(M->Body);
	const dReal* P = dBodyGetPosition(M->Body);
	const dReal Speed2 = V[0] * V[0] + V[1] * V[1] + V[2] * V[2];
	const dReal Spin2 = W[0] * W[0] + W[1] * W[1] + W[2] * W[2];
	UBOOL bGone = !(Speed2 <= MAX_BODY_SPEED * MAX_BODY_SPEED) || !(Spin2 <= MAX_BODY_SPIN * MAX_BODY_SPIN);
	for (INT i = 0; i < 3; i++)
		bGone |= !(std::fabs(P[i]) <= MAX_BODY_DISTANCE);
	BYTE KillType = 0;
	if (AZoneInfo* Zone = Actor->Region.Zone)
		if (Actor->Location.Z < Zone->KillZ)
		{
			bGone = 1;
			KillType = Zone->KillZType;
		}
	if (Actor->Region.ZoneNumber == 0 && !Actor->bIgnoreOutOfWorld && Actor->Region.Zone)
		bGone = 1;
	if (!bGone)
		return 0;
	M->bOutOfWorld = 1;
	dBodySetLinearVel(M->Body, 0, 0, 0);
	dBodySetAngularVel(M->Body, 0, 0, 0);
	dBodyDisable(M->Body);
	Actor->Velocity = FVector(0, 0, 0);
	AActorEvents::FellOutOfWorld_Parms Parms{KillType};
	appSendActorEvent(Actor, ENGINE_FellOutOfWorld, &Parms, 0);
	return 1;
}
} // namespace

void AActor::physKarma(FLOAT /*DeltaTime*/)
{
	guard(AActor::physKarma);
	FKarmaModel* M = getKModel();
	if (!M || !M->Body || !XLevel)
		return;
	const DWORD StartCycles = appCycles();
	// Script may ask for another state (a replicated one).
	AActorEvents::KUpdateState_Parms Parms;
	Parms.NewState.Position = FVector(0, 0, 0);
	Parms.NewState.Quaternion = FQuat(0, 0, 0, 1);
	Parms.NewState.LinVel = FVector(0, 0, 0);
	Parms.NewState.AngVel = FVector(0, 0, 0);
	Parms.ReturnValue = 0;
	appSendActorEvent(this, ENGINE_KUpdateState, &Parms, 0);
	M = getKModel();
	if (bDeleteMe || !M || !M->Body)
		return;
	if (Parms.ReturnValue)
		KUpdateRigidBodyState(this, Parms.NewState);
	if (M->bHasTarget)
		FollowTarget(M);
	if (M->bOutOfWorld)
		return;
	// A speed limit of the parameters.
	if (M->MaxSpeed > 0.f)
	{
		const dReal* V = dBodyGetLinearVel(M->Body);
		const dReal Limit = M->MaxSpeed * K_U2MEScale;
		const dReal Speed = std::sqrt(V[0] * V[0] + V[1] * V[1] + V[2] * V[2]);
		if (Speed > Limit)
			dBodySetLinearVel(M->Body, V[0] * Limit / Speed, V[1] * Limit / Speed, V[2] * Limit / Speed);
	}
	// The actor follows its body through the level's move (touches and
	// encroachment as for any move); when the move falls short the actor
	// is put where its body is.
	const FVector NewLocation = appKarmaToUnits(dBodyGetPosition(M->Body));
	const FRotator NewRotation = appKarmaMatrixToRotator(dBodyGetRotation(M->Body));
	if (!appKarmaFinite(NewLocation))
	{
		appKarmaRefuse(M, KFIELD_Pose, TEXT("a body pose that is not finite"));
		dBodyDisable(M->Body);
		M->bOutOfWorld = 1;
		return;
	}
	if (NewLocation != Location || NewRotation != Rotation)
	{
		FCheckResult Hit(1.f);
		XLevel->MoveActor(this, NewLocation - Location, NewRotation, Hit);
		if (bDeleteMe || getKModel() != M)
			return;
		if ((Location - NewLocation).SizeSquared() > 0.01f)
			XLevel->FarMoveActor(this, NewLocation, 0, 1);
		if (bDeleteMe || getKModel() != M)
			return;
		Rotation = NewRotation;
	}
	Velocity = dBodyIsEnabled(M->Body) ? appKarmaToUnits(dBodyGetLinearVel(M->Body)) : FVector(0, 0, 0);
	LeftTheWorld(this, M);
	GStats.AddDword(GEngineStats.STATS_Karma_physKarma, appCycles() - StartCycles);
	unguard;
}

