// Script natives of actors that move, turn, place and attach them, and the
// trace natives. None of them moves anything itself: each reads its
// parameters, picks the level's move or teleport or the actor's own
// attachment operation, and hands back that operation's answer. The
// movement rules stay in the level code (ZrLevelMove.cpp).
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrPrimitive.h"
#include "ZrRotatorAxes.h"

namespace
{
// The trace flags of the trace natives.
enum : DWORD
{
	// Trace with actors: pawns, movers, level, volumes, others, projector
	// targets only, world geometry.
	TRACE_NativeActors = TRACE_HitPawns | TRACE_HitMovers | TRACE_HitLevel | TRACE_HitVolumes | TRACE_HitOthers |
	                     TRACE_OnlyProjTargets | TRACE_HitWorldGeometry,
	// Trace without actors: movers, level, world geometry.
	TRACE_NativeWorld = TRACE_HitMovers | TRACE_HitLevel | TRACE_HitWorldGeometry,
	// The clear-line test.
	TRACE_NativeFast = TRACE_NativeWorld | TRACE_AnyHit,
};

} // namespace

/*-----------------------------------------------------------------------------
    Movement and placement.
-----------------------------------------------------------------------------*/

void AActor::execMove(FFrame& Stack, void* Result)
{
	FVector Delta(0, 0, 0);
	Stack.Step(Stack.Object, &Delta);
	P_FINISH;
	FCheckResult Hit(1.f);
	*static_cast<UBOOL*>(Result) = XLevel ? XLevel->MoveActor(this, Delta, Rotation, Hit) : 0;
}

void AActor::execSetLocation(FFrame& Stack, void* Result)
{
	FVector NewLocation(0, 0, 0);
	Stack.Step(Stack.Object, &NewLocation);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = XLevel ? XLevel->FarMoveActor(this, NewLocation) : 0;
}

void AActor::execSetRotation(FFrame& Stack, void* Result)
{
	FRotator NewRotation(0, 0, 0);
	Stack.Step(Stack.Object, &NewRotation);
	P_FINISH;
	FCheckResult Hit(1.f);
	*static_cast<UBOOL*>(Result) = XLevel ? XLevel->MoveActor(this, FVector(0, 0, 0), NewRotation, Hit) : 0;
}

void AActor::execSetRelativeLocation(FFrame& Stack, void* Result)
{
	FVector NewRelative(0, 0, 0);
	Stack.Step(Stack.Object, &NewRelative);
	P_FINISH;
	UBOOL bResult = 0;
	if (AttachmentBone != NAME_None)
	{
		// A bone attachment follows the bone: only the offset is stored.
		RelativeLocation = NewRelative;
		bResult = 1;
	}
	else if (Base)
	{
		FVector X, Y, Z;
		appRotatorAxes(Base->Rotation, X, Y, Z);
		const FVector Dest = Base->Location + X * NewRelative.X + Y * NewRelative.Y + Z * NewRelative.Z;
		bResult = XLevel ? XLevel->FarMoveActor(this, Dest, 0, 0, 1) : 0;
		if (Base)
			RelativeLocation = Location - Base->Location;
	}
	*static_cast<UBOOL*>(Result) = bResult;
}

void AActor::execSetRelativeRotation(FFrame& Stack, void* Result)
{
	FRotator NewRelative(0, 0, 0);
	Stack.Step(Stack.Object, &NewRelative);
	P_FINISH;
	if (AttachmentBone != NAME_None)
	{
		RelativeRotation = NewRelative;
		*static_cast<UBOOL*>(Result) = 1;
		return;
	}
	FRotator World = NewRelative;
	if (Base)
	{
		World = appAfterBaseRotation(Base->Rotation, NewRelative);
		if (bRigidAttach && !bBlockActors)
		{
			// The rigid transform takes the new relative axes and keeps its
			// translation.
			FVector X, Y, Z;
			appRotatorAxes(NewRelative, X, Y, Z);
			const FVector* Rows[3] = {&X, &Y, &Z};
			for (INT i = 0; i < 3; i++)
			{
				HardAttachMatrix.M[i][0] = Rows[i]->X;
				HardAttachMatrix.M[i][1] = Rows[i]->Y;
				HardAttachMatrix.M[i][2] = Rows[i]->Z;
				HardAttachMatrix.M[i][3] = 0.f;
			}
			HardAttachMatrix.M[3][3] = 1.f;
		}
	}
	FCheckResult Hit(1.f);
	*static_cast<UBOOL*>(Result) = XLevel ? XLevel->MoveActor(this, FVector(0, 0, 0), World, Hit) : 0;
}

void AActor::execSetBase(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(AActor, NewBase);
	FVector NewFloor(0, 0, 1);
	Stack.Step(Stack.Object, &NewFloor);
	P_FINISH;
	SetBase(NewBase, NewFloor, 1);
}

void AActor::execSetOwner(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(AActor, NewOwner);
	P_FINISH;
	SetOwner(NewOwner);
}

void AActor::execAttachToBone(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, Attachment);
	P_GET_NAME(BoneName);
	P_FINISH;
	if (Attachment && BoneName == NAME_None)
	{
		// Attached to the actor as a whole, mesh or not.
		Attachment->AttachmentBone = NAME_None;
		Attachment->SetBase(this, FVector(0, 0, 1), 1);
		*static_cast<UBOOL*>(Result) = 1;
		return;
	}
	*static_cast<UBOOL*>(Result) = AttachToBone(Attachment, BoneName);
}

void AActor::execDetachFromBone(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, Attachment);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = Attachment ? DetachFromBone(Attachment) : 0;
}

void AActor::execIsJoinedTo(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, Other);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = IsJoinedTo(Other);
}

/*-----------------------------------------------------------------------------
    Traces.
-----------------------------------------------------------------------------*/

void AActor::execTrace(FFrame& Stack, void* Result)
{
	ZR_P_GET_REF(FVector, HitLocation, FVector(0, 0, 0));
	ZR_P_GET_REF(FVector, HitNormal, FVector(0, 0, 0));
	FVector TraceEnd(0, 0, 0);
	Stack.Step(Stack.Object, &TraceEnd);
	FVector TraceStart = Location;
	Stack.Step(Stack.Object, &TraceStart);
	UBOOL bTraceActors = bCollideActors ? 1 : 0;
	Stack.Step(Stack.Object, &bTraceActors);
	FVector Extent(0, 0, 0);
	Stack.Step(Stack.Object, &Extent);
	ZR_P_GET_REF(UMaterial*, HitMaterial, nullptr);
	P_FINISH;

	const DWORD TraceFlags = (bTraceActors ? DWORD(TRACE_NativeActors) : DWORD(TRACE_NativeWorld)) | TRACE_WantMaterial;
	// A controller traces from its pawn, so that it never hits it.
	AActor* Source = this;
	if (IsA(AController::StaticClass()))
		if (APawn* P = static_cast<AController*>(this)->Pawn)
			Source = P;
	FCheckResult Hit(1.f);
	if (XLevel)
		XLevel->SingleLineCheck(Hit, Source, TraceEnd, TraceStart, TraceFlags, Extent);
	*HitLocation = Hit.Location;
	*HitNormal = Hit.Normal;
	*HitMaterial = Hit.Material;
	*static_cast<AActor**>(Result) = Hit.Actor;
}

void AActor::execFastTrace(FFrame& Stack, void* Result)
{
	FVector TraceEnd(0, 0, 0);
	Stack.Step(Stack.Object, &TraceEnd);
	FVector TraceStart = Location;
	Stack.Step(Stack.Object, &TraceStart);
	P_FINISH;
	FCheckResult Hit(1.f);
	if (XLevel)
		XLevel->SingleLineCheck(Hit, this, TraceEnd, TraceStart, TRACE_NativeFast, FVector(0, 0, 0));
	*static_cast<UBOOL*>(Result) = Hit.Actor == nullptr;
}

void AActor::execTraceThisActor(FFrame& Stack, void* Result)
{
	ZR_P_GET_REF(FVector, HitLocation, FVector(0, 0, 0));
	ZR_P_GET_REF(FVector, HitNormal, FVector(0, 0, 0));
	FVector TraceEnd(0, 0, 0);
	Stack.Step(Stack.Object, &TraceEnd);
	FVector TraceStart(0, 0, 0);
	Stack.Step(Stack.Object, &TraceStart);
	FVector Extent(0, 0, 0);
	Stack.Step(Stack.Object, &Extent);
	P_FINISH;
	UPrimitive* Prim = GetPrimitive();
	if (!Prim)
	{
		*static_cast<UBOOL*>(Result) = 1;
		return;
	}
	FCheckResult Hit(1.f);
	const INT Clear = Prim->LineCheck(Hit, this, TraceEnd, TraceStart, Extent, 0, 0);
	*HitLocation = Hit.Location;
	*HitNormal = Hit.Normal;
	*static_cast<UBOOL*>(Result) = Clear ? 1 : 0;
}
