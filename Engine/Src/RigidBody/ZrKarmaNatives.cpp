// The rigid-body natives of actors that script calls: the body's state,
// whether it is awake, waking it and pushing it, and the ragdoll natives.
// Every value from script goes through the same checks as a native
// caller's.
#include "ZrKarmaPrivate.h"

void AActor::execKGetRigidBodyState(FFrame& Stack, void* /*Result*/)
{
	FKRigidBodyState Empty;
	Empty.Position = FVector(0, 0, 0);
	Empty.Quaternion = FQuat(0, 0, 0, 1);
	Empty.LinVel = FVector(0, 0, 0);
	Empty.AngVel = FVector(0, 0, 0);
	ZR_P_GET_REF(FKRigidBodyState, State, Empty);
	P_FINISH;
	KGetRigidBodyState(State);
}

void AActor::execKIsAwake(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UBOOL*>(Result) = KIsAwake();
}

void AActor::execKWake(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	KWake();
}

void AActor::execKAddImpulse(FFrame& Stack, void* /*Result*/)
{
	FVector Impulse(0, 0, 0);
	Stack.Step(Stack.Object, &Impulse);
	FVector Position(0, 0, 0);
	Stack.Step(Stack.Object, &Position);
	P_GET_NAME_OPTX(BoneName, NAME_None);
	P_FINISH;
	KAddImpulse(Impulse, Position, BoneName);
}

void AActor::execKAddAngularImpulse(FFrame& Stack, void* /*Result*/)
{
	FVector AngImpulse(0, 0, 0);
	Stack.Step(Stack.Object, &AngImpulse);
	P_FINISH;
	KAddAngularImpulse(AngImpulse);
}

// Ragdolls.
void AActor::execKIsRagdollAvailable(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UBOOL*>(Result) = KIsRagdollAvailable(XLevel);
}

void AActor::execKMakeRagdollAvailable(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	KMakeRagdollAvailable(XLevel);
}

void AActor::execKFreezeRagdoll(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	KFreezeRagdoll(this);
}

void AActor::execKSetSkelVel(FFrame& Stack, void* Result)
{
	FVector Velocity(0, 0, 0);
	Stack.Step(Stack.Object, &Velocity);
	FVector AngVelocity(0, 0, 0);
	Stack.Step(Stack.Object, &AngVelocity);
	P_GET_UBOOL_OPTX(bAddToCurrent, 0);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = KSetSkelVel(this, Velocity, AngVelocity, bAddToCurrent);
}

void AActor::execKGetSkelMass(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FLOAT*>(Result) = KGetSkelMass(this);
}

void AActor::execKAddBoneLifter(FFrame& Stack, void* Result)
{
	P_GET_NAME(BoneName);
	P_GET_FLOAT(LiftSpeed);
	P_GET_FLOAT(MaxForce);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = KAddBoneLifter(this, BoneName, LiftSpeed, MaxForce);
}

void AActor::execKRemoveLifterFromBone(FFrame& Stack, void* /*Result*/)
{
	P_GET_NAME(BoneName);
	P_FINISH;
	KRemoveLifterFromBone(this, BoneName);
}

void AActor::execKRemoveAllBoneLifters(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	KRemoveAllBoneLifters(this);
}
