// Script natives that change how an actor collides and is drawn, the
// volume test, the render bounding sphere and the warp zones' coordinate
// conversions. The setters forward to the actor's own (ZrActorCollision.cpp),
// which take a filed actor out of the collision hash around the change;
// what script hands them is checked here first, since a size or scale that
// is not a finite number would misfile the actor.
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrMesh.h"
#include "ZrNativeArgs.h"
#include "ZrPrimitive.h"
#include "ZrStaticMesh.h"

#include <cmath>

namespace
{
// The largest collision radius or height: half the width of the collision
// octree's world cube.
constexpr FLOAT MaxCollisionSize = 262144.f;

// Whether a collision size from script can be filed: a number, not negative.
UBOOL IsFileableSize(FLOAT Size)
{
	return std::isfinite(Size) && Size >= 0.f;
}

FLOAT ClampCollisionSize(FLOAT Size)
{
	return Size > MaxCollisionSize ? MaxCollisionSize : Size;
}

} // namespace

/*-----------------------------------------------------------------------------
    Collision.
-----------------------------------------------------------------------------*/

void AActor::execSetCollision(FFrame& Stack, void* /*Result*/)
{
	P_GET_UBOOL_OPTX(NewCollideActors, bCollideActors);
	P_GET_UBOOL_OPTX(NewBlockActors, bBlockActors);
	// The third flag is read for the callers that pass it; it changes
	// nothing.
	P_GET_UBOOL_OPTX(NewProjTarget, bProjTarget);
	P_FINISH;
	(void)NewProjTarget;
	SetCollision(NewCollideActors, NewBlockActors);
}

void AActor::execOnlyAffectPawns(FFrame& Stack, void* /*Result*/)
{
	P_GET_UBOOL(bNewOnlyAffectPawns);
	P_FINISH;
	const UBOOL bNew = bNewOnlyAffectPawns ? 1 : 0;
	if (!bCollideActors || bOnlyAffectPawns == bNew)
		return;
	// Out of the hash and its touches, then back in with touches under the
	// new flag.
	SetCollision(0, bBlockActors);
	bOnlyAffectPawns = bNew;
	SetCollision(1, bBlockActors);
}

void AActor::execSetCollisionSize(FFrame& Stack, void* Result)
{
	P_GET_FLOAT(NewRadius);
	P_GET_FLOAT(NewHeight);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = 1;
	if (!IsFileableSize(NewRadius) || !IsFileableSize(NewHeight))
	{
		Stack.Reportf(NAME_ScriptWarning, TEXT("SetCollisionSize: refused radius %f and height %f"), NewRadius,
		              NewHeight);
		return;
	}
	SetCollisionSize(ClampCollisionSize(NewRadius), ClampCollisionSize(NewHeight));
}

/*-----------------------------------------------------------------------------
    Drawing.
-----------------------------------------------------------------------------*/

void AActor::execSetDrawScale(FFrame& Stack, void* /*Result*/)
{
	P_GET_FLOAT(NewScale);
	P_FINISH;
	if (!std::isfinite(NewScale))
	{
		Stack.Reportf(NAME_ScriptWarning, TEXT("SetDrawScale: refused scale %f"), NewScale);
		return;
	}
	SetDrawScale(NewScale);
}

void AActor::execSetDrawScale3D(FFrame& Stack, void* /*Result*/)
{
	FVector NewScale3D(1, 1, 1);
	Stack.Step(Stack.Object, &NewScale3D);
	P_FINISH;
	if (!appIsFinite(NewScale3D))
	{
		Stack.Reportf(NAME_ScriptWarning, TEXT("SetDrawScale3D: refused scale (%f, %f, %f)"), NewScale3D.X,
		              NewScale3D.Y, NewScale3D.Z);
		return;
	}
	SetDrawScale3D(NewScale3D);
}

void AActor::execSetStaticMesh(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(UObject, NewMesh);
	P_FINISH;
	// Bytecode may pass any object: only a static mesh (or none) is stored.
	UStaticMesh* NewStaticMesh = Cast<UStaticMesh>(NewMesh);
	if (NewMesh && !NewStaticMesh)
	{
		Stack.Reportf(NAME_ScriptWarning, TEXT("SetStaticMesh: %s is no static mesh"), *NewMesh->GetFullName());
		return;
	}
	SetStaticMesh(NewStaticMesh);
}

void AActor::execSetDrawType(FFrame& Stack, void* /*Result*/)
{
	P_GET_BYTE(NewDrawType);
	P_FINISH;
	SetDrawType(NewDrawType);
}

FSphere appActorRenderBoundingSphere(AActor* Actor)
{
	guard(appActorRenderBoundingSphere);
	// A mesh-drawn actor's sphere is in its mesh instance's frame.
	UMeshInstance* Instance =
	    Actor->DrawType == DT_Mesh && Actor->Mesh ? Actor->Mesh->MeshGetInstance(Actor) : nullptr;
	const FMatrix M = Instance ? Instance->MeshToWorld() : Actor->LocalToWorld();
	UPrimitive* Primitive = Actor->GetPrimitive();
	const FSphere Local = Primitive ? Primitive->GetRenderBoundingSphere(Actor) : FSphere(FVector(0, 0, 0), 0.f);
	FSphere World(E_NoInit);
	for (INT j = 0; j < 3; j++)
		World.Component(j) = Local.X * M.M[0][j] + Local.Y * M.M[1][j] + Local.Z * M.M[2][j] + M.M[3][j];
	FLOAT MaxSquared = 0.f;
	for (INT i = 0; i < 3; i++)
	{
		const FLOAT Squared = M.M[i][0] * M.M[i][0] + M.M[i][1] * M.M[i][1] + M.M[i][2] * M.M[i][2];
		if (Squared > MaxSquared)
			MaxSquared = Squared;
	}
	World.W = Local.W * std::sqrt(MaxSquared);
	return World;
	unguard;
}

void AActor::execGetRenderBoundingSphere(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FSphere*>(Result) = appActorRenderBoundingSphere(this);
}

/*-----------------------------------------------------------------------------
    Volumes.
-----------------------------------------------------------------------------*/

void AVolume::execEncompasses(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(AActor, Other);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = Other ? Encompasses(Other->Location) : 0;
}

/*-----------------------------------------------------------------------------
    Warp zones.
-----------------------------------------------------------------------------*/

namespace
{
// Location, velocity and rotation, each read from and written back to the
// script's variables, carried through the coordinate system C.
void CarryThrough(FFrame& Stack, const FCoords& C)
{
	ZrNativeArgs::TOut<FVector> Loc(Stack);
	ZrNativeArgs::TOut<FVector> Vel(Stack);
	ZrNativeArgs::TOut<FRotator> Rot(Stack);
	P_FINISH;
	Loc.Set(Loc.Get().TransformPointBy(C));
	Vel.Set(Vel.Get().TransformVectorBy(C));
	Rot.Set((GMath.UnitCoords / Rot.Get() * C).OrthoRotation());
}
} // namespace

void AWarpZoneInfo::execWarp(FFrame& Stack, void* /*Result*/)
{
	CarryThrough(Stack, WarpCoords.Transpose());
}

void AWarpZoneInfo::execUnWarp(FFrame& Stack, void* /*Result*/)
{
	CarryThrough(Stack, WarpCoords);
}
