// The simple wheeled vehicle: one rigid body, the chassis, whose wheels are
// ground probes. Here: placing the wheels from the skeletal mesh when play
// begins, the forces of each rigid-body sub-step, the tick (clients tick
// like the server), the physics-mode rule, the hooks, the statistics lines
// and the posing of the wheel bones. The wheels' contacts are in
// RigidBody/ZrSVehicleContacts.cpp.
#include <cmath>

#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrKarma.h"
#include "ZrKarmaKit.h"
#include "ZrLevel.h"
#include "ZrSkeletalMesh.h"
#include "ZrStatGraph.h"

namespace
{
// Any comparison with NaN is false, so a NaN in A yields B, while a NaN in B comes through as the
// result. physKarma therefore tests the result again before it uses it.
FLOAT Lesser(FLOAT A, FLOAT B)
{
	return A <= B ? A : B;
}

// One line per vehicle and message: a warning, or with Event another
// name's line (a mesh that cannot drive the wheels is a plain log line).
void WarnOnce(const ASVehicle* V, const TCHAR* Text, EName Event = NAME_Warning)
{
	// One list serves all vehicles. The CRC of the text tells messages apart, so a vehicle can
	// still report a second, different problem.
	static FObjectWarnList Warned(TEXT("SVehicle"), 4096);
	if (Warned.First(V, appStrCrc(Text)))
		GLog->Logf(Event, TEXT("%s (%s)"), Text, V->GetName());
}

UBOOL Finite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// The row's first three components.
FVector Row(const FMatrix& M, INT R)
{
	return FVector(M.M[R][0], M.M[R][1], M.M[R][2]);
}
} // namespace

// The wheels the vehicle simulates: the first ones that are set, at most
// MaxSimulatedWheels.
template <typename Fn>
static void ForSimulatedWheels(ASVehicle* V, Fn&& Body)
{
	// Count rises only for slots that are set, so empty slots do not use up the limit, and Body
	// never receives null.
	INT Count = 0;
	for (INT i = 0; i < V->Wheels.Num() && Count < ASVehicle::MaxSimulatedWheels; i++)
		if (USVehicleWheel* W = V->Wheels(i))
		{
			Count++;
			Body(W);
		}
}


/*-----------------------------------------------------------------------------
    Wheel placement.
-----------------------------------------------------------------------------*/

void ASVehicle::PostBeginPlay()
{
	// Works out, once per vehicle, each wheel's LocalCenter and SupportPivotDistance. It composes
	// the bones' reference pose, builds the matrix from mesh space to vehicle space and pushes
	// each wheel's bones through both. preKarmaStep later applies forces at LocalCenter, and
	// physKarma swings the support arms by SupportPivotDistance.
	guard(ASVehicle::PostBeginPlay);
	AVehicle::PostBeginPlay();
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	if (!SkelMesh)
	{
		GLog->Logf(TEXT("ASVehicle::PostBeginPlay : No Skeletal Mesh! (%s)"), GetName());
		return;
	}
	const FVector MeshScale = SkelMesh->Scale;
	// The combined scale serves only the uniformity message below; placement goes on after it and
	// uses MeshScale alone.
	const FVector S(DrawScale * DrawScale3D.X * MeshScale.X, DrawScale * DrawScale3D.Y * MeshScale.Y,
	                DrawScale * DrawScale3D.Z * MeshScale.Z);
	if (std::fabs(S.X - S.Y) >= 0.0001f || std::fabs(S.Y - S.Z) >= 0.0001f)
		GLog->Logf(TEXT("ASVehicle::PostBeginPlay : Can only uniformly scale SVehicles. (%s)"), GetName());
	// A NaN or infinite scale would spread into each LocalCenter and from there into the forces on
	// the body, so the wheels keep the values they had.
	if (!Finite(MeshScale))
	{
		WarnOnce(this, TEXT("ASVehicle::PostBeginPlay : the mesh scale is not finite; the wheels are not placed"));
		return;
	}

	// The reference pose in mesh space.
	const TArray<FMeshBone>& Ref = SkelMesh->RefSkeleton;
	TArray<FCoords> Pose;
	Pose.AddZeroed(Ref.Num());
	// Each bone is stored relative to its parent. A parent comes earlier in the array, so its pose
	// is already in mesh space when the child is pivoted by it. Bone 0 and bones with an unusable
	// parent index keep their own transform.
	for (INT i = 0; i < Ref.Num(); i++)
	{
		FQuatToFCoordsFast(Ref(i).Orientation, Ref(i).Position, Pose(i));
		const INT Parent = Ref(i).ParentIndex;
		if (i > 0 && Parent >= 0 && Parent < i)
			Pose(i) = Pose(i).ApplyPivot(Pose(Parent));
	}

	// Mesh space to vehicle space: v -> (v - Origin) . R.
	const FRotator R = SkelMesh->RotOrigin;
	// Rotator units run 65536 to a turn, so one unit is PI / 32768 radians: 16384 units give PI /
	// 2.
	const DOUBLE P = R.Pitch * (PI / 32768.0), Y = R.Yaw * (PI / 32768.0), Rl = R.Roll * (PI / 32768.0);
	// AX, AY and AZ are the rows of the rotation matrix. With a zero rotator they come out as
	// (1,0,0), (0,1,0) and (0,0,1).
	const FVector AX(FLOAT(cos(P) * cos(Y)), FLOAT(cos(P) * sin(Y)), FLOAT(sin(P)));
	const FVector AY(FLOAT(sin(Rl) * sin(P) * cos(Y) - cos(Rl) * sin(Y)),
	                 FLOAT(sin(Rl) * sin(P) * sin(Y) + cos(Rl) * cos(Y)), FLOAT(-sin(Rl) * cos(P)));
	const FVector AZ(FLOAT(-(cos(Rl) * sin(P) * cos(Y) + sin(Rl) * sin(Y))),
	                 FLOAT(cos(Y) * sin(Rl) - cos(Rl) * sin(P) * sin(Y)), FLOAT(cos(Rl) * cos(P)));
	FMatrix T(FPlane(AX.X, AX.Y, AX.Z, 0), FPlane(AY.X, AY.Y, AY.Z, 0), FPlane(AZ.X, AZ.Y, AZ.Z, 0),
	          FPlane(0, 0, 0, 1));
	const FVector O = SkelMesh->Origin;
	// Multiplying out (v - Origin) . R leaves -Origin . R as the constant part, which goes into
	// row 3. With no rotation and an Origin of (10,0,0) the shift is (-10,0,0), so the origin
	// itself lands on zero.
	const FVector Shift = -(AX * O.X + AY * O.Y + AZ * O.Z);
	T.M[3][0] = Shift.X;
	T.M[3][1] = Shift.Y;
	T.M[3][2] = Shift.Z;

	// A bone's matrix and its inverse; false for a bone the mesh lacks or a
	// matrix that cannot be inverted.
	auto BoneMatrices = [&](FName Bone, FMatrix& A, FMatrix& C) -> UBOOL
	{
		const INT b = SkelMesh->MatchRefBone(Bone);
		if (b < 0 || b >= Pose.Num())
			return 0;
		const FMatrix Mb = Pose(b).Matrix();
		// The inverse below divides by the determinant, so a zero, tiny or non-finite one is
		// refused first.
		const FLOAT Det = Mb.Determinant();
		if (!std::isfinite(Det) || std::fabs(Det) < 1e-12f)
			return 0;
		// Callers take the axes from rows 0 to 2 of A and the position from row 3 of C. Just those
		// rows are checked for finite values.
		A = Mb * T;
		C = Mb.Inverse() * T;
		return Finite(Row(A, 0)) && Finite(Row(A, 1)) && Finite(Row(A, 2)) && Finite(Row(C, 3));
	};

	ForSimulatedWheels(this,
	                   [&](USVehicleWheel* W)
	                   {
		                   // Both matrices start uninitialised; their contents count only when
		                   // BoneMatrices returns true.
		                   FMatrix A(E_NoInit), C(E_NoInit);
		                   if (!BoneMatrices(W->WheelBone, A, C))
		                   {
			                   WarnOnce(this, TEXT("ASVehicle::PostBeginPlay : a wheel bone is missing or singular; "
			                                       "the wheel is not placed"));
			                   // This leaves the lambda only, so the remaining wheels are still
			                   // placed.
			                   return;
		                   }
		                   const FVector Off = W->WheelBoneOffset;
		                   // The offset is measured along the bone's axes and added to the bone's
		                   // position; a zero offset leaves the position alone.
		                   const FVector L = Off.X * Row(A, 0) + Off.Y * Row(A, 1) + Off.Z * Row(A, 2) + Row(C, 3);
		                   W->LocalCenter = FVector(MeshScale.X * L.X, MeshScale.Y * L.Y, MeshScale.Z * L.Z);
		                   if (W->SupportBone != NAME_None)
		                   {
			                   FMatrix As(E_NoInit), Cs(E_NoInit);
			                   if (!BoneMatrices(W->SupportBone, As, Cs))
			                   {
				                   WarnOnce(this, TEXT("ASVehicle::PostBeginPlay : a support bone is missing or "
				                                       "singular; its arm is not swung"));
				                   // Zero is below the 0.001 limit in physKarma, which then leaves
				                   // the arm alone and never divides by this distance.
				                   W->SupportPivotDistance = 0.f;
				                   return;
			                   }
			                   const FVector C3 = Row(Cs, 3);
			                   const FVector Pivot(MeshScale.X * C3.X, MeshScale.Y * C3.Y, MeshScale.Z * C3.Z);
			                   const FVector Axis = W->SupportBoneAxis == BAXIS_X   ? Row(As, 0)
			                                        : W->SupportBoneAxis == BAXIS_Y ? Row(As, 1)
			                                                                        : Row(As, 2);
			                   const FVector D = W->LocalCenter - Pivot;
			                   // This is the Z component of Axis x D: the signed sideways distance
			                   // from the pivot's axis to the wheel. With Axis (1,0,0) and D
			                   // (5,40,0) it is 40, and with D.Y = -40 it is -40. The sign makes
			                   // arms on opposite sides swing in opposite directions.
			                   W->SupportPivotDistance = D.Y * Axis.X - D.X * Axis.Y;
		                   }
	                   });
	unguard;
}

/*-----------------------------------------------------------------------------
    Forces of each sub-step.
-----------------------------------------------------------------------------*/

void ASVehicle::preKarmaStep(FLOAT DeltaTime)
{
	guard(ASVehicle::preKarmaStep);
	AVehicle::preKarmaStep(DeltaTime);
	AActorEvents::Tick_Parms Parms{DeltaTime};
	// Script runs before the forces are applied, so what it changes on the wheels counts in this
	// same sub-step. It may also destroy the vehicle or empty its wheel list, hence the test that
	// follows.
	appSendActorEvent(this, ENGINE_UpdateVehicle, &Parms, 0);
	if (bDeleteMe || !Wheels.Num())
		return;
	FKarmaModel* Model = getKModel();
	MdtBodyID Body = Model ? McdModelGetBody(Model) : nullptr;
	if (!Body)
	{
		WarnOnce(this, TEXT("ASVehicle::preKarmaStep : no collision model or body; no wheel forces"));
		return;
	}
	const FMatrix L2W = LocalToWorld();
	ForSimulatedWheels(this,
	                   [&](USVehicleWheel* W)
	                   {
		                   const FVector P = L2W.TransformFVector(W->LocalCenter);
		                   float PMe[3];
		                   // The body takes positions in Karma's units, so the world position is
		                   // converted first; force and torque are passed on as they are.
		                   KU2MEPosition(PMe, P);
		                   const FVector F = W->RollDirection * W->TractionForce;
		                   // Applied at the wheel's centre rather than the centre of mass, the
		                   // traction also turns the chassis.
		                   MdtBodyAddForceAtPosition(Body, F.X, F.Y, F.Z, PMe[0], PMe[1], PMe[2]);
		                   // The wheels have no bodies of their own, so the axle torque acts on
		                   // the chassis.
		                   const FVector Tq = W->AxleDirection * W->AxleTorque;
		                   MdtBodyAddTorque(Body, Tq.X, Tq.Y, Tq.Z);
	                   });
	unguard;
}

/*-----------------------------------------------------------------------------
    Tick, physics mode, hooks.
-----------------------------------------------------------------------------*/

void ASVehicle::TickAuthoritative(FLOAT DeltaSeconds)
{
	// Runs script tick, state code, timers, life span, physics and net update in that order.
	// Script may destroy the vehicle at several of these points, so bDeleteMe is tested again
	// before the later steps.
	guard(ASVehicle::TickAuthoritative);
	AActorEvents::Tick_Parms Parms{DeltaSeconds};
	appSendActorEvent(this, NAME_Tick, &Parms, 1);
	ProcessState(DeltaSeconds);
	UpdateTimers(DeltaSeconds);
	if (bDeleteMe)
		return;
	// Zero means no life limit, and a non-finite value is turned into that.
	if (RemainingLife != 0.f)
	{
		if (!std::isfinite(RemainingLife))
			RemainingLife = 0.f;
		else
		{
			RemainingLife -= DeltaSeconds;
			// The vehicle goes as soon as the rest is nearly nothing. A life of 0.05 after a tick
			// of 0.05 is 0, which the next tick would otherwise read as no limit.
			if (RemainingLife <= 0.0001f)
			{
				if (XLevel)
					XLevel->DestroyActor(this);
				return;
			}
		}
	}
	if (!bDeleteMe && Physics != PHYS_None)
		performPhysics(DeltaSeconds);
	// An awake body is moving, so its update time is set one second into the past, which makes it
	// due at once.
	if (!bDeleteMe && KIsAwake() && Level)
		NetUpdateDue = Level->TimeSeconds - 1.f;
	unguard;
}

void ASVehicle::TickSimulated(FLOAT DeltaSeconds)
{
	TickAuthoritative(DeltaSeconds);
}

void ASVehicle::setPhysics(BYTE NewPhysics, AActor* NewFloor, FVector NewFloorV)
{
	// A request for a mode other than Karma or none is dropped without a message, and the current
	// mode stays.
	guard(ASVehicle::setPhysics);
	if (NewPhysics == PHYS_Karma || NewPhysics == PHYS_None)
		AVehicle::setPhysics(NewPhysics, NewFloor, NewFloorV);
	unguard;
}

void ASVehicle::PostNetReceive()
{
	guard(ASVehicle::PostNetReceive);
	// The parent handles the received values first, so script sees the finished state in its
	// event.
	AVehicle::PostNetReceive();
	appSendActorEvent(this, ENGINE_VehicleStateReceived, nullptr, 0);
	unguard;
}

void ASVehicle::PostNetReceiveLocation()
{
	// Goes straight to AActor and so bypasses AVehicle's handling.
	AActor::PostNetReceiveLocation();
}

void ASVehicle::PostEditChange()
{
	guard(ASVehicle::PostEditChange);
	AActor::PostEditChange();
	appSendActorEvent(this, ENGINE_SVehicleUpdateParams, nullptr, 0);
	unguard;
}

// The vehicle classes' statistics lines, "<object name>_<DataName>". Script
// makes the lines: at most VEHICLE_GRAPH_MaxLines of them, with names of at
// most VEHICLE_GRAPH_MaxName characters; one warning for the first refused.
void appVehicleGraphData(UObject* Vehicle, const FString& DataName, FLOAT DataValue)
{
	guard(appVehicleGraphData);
	if (!GStatGraph || !Vehicle)
		return;
	// The lines vehicles made in the graph as it is: a map load empties the
	// graph, and with it this list.
	static TArray<FString> Made;
	// Both statics are shared by all vehicles, so the line limit holds for them together.
	static UBOOL bWarned = 0;
	FString Name = FString::Printf(TEXT("%s_%s"), Vehicle->GetName(), *DataName);
	// Names that agree up to the cut share one line in the graph.
	if (Name.Len() > VEHICLE_GRAPH_MaxName)
		Name = Name.Left(VEHICLE_GRAPH_MaxName);
	// Only a name that is new to both the graph and the list counts against the limit. A listed
	// name whose line was emptied away is simply drawn again.
	if (!GStatGraph->LineIndices.Find(Name) && Made.FindItemIndex(Name) == INDEX_NONE)
	{
		if (Made.Num() >= VEHICLE_GRAPH_MaxLines)
		{
			// At the limit, names whose lines have left the graph are dropped. Going backwards
			// keeps the indices still to be visited valid. Once there is room, the warning may
			// sound again.
			for (INT i = Made.Num() - 1; i >= 0; i--)
				if (!GStatGraph->LineIndices.Find(Made(i)))
					Made.Remove(i);
			if (Made.Num() < VEHICLE_GRAPH_MaxLines)
				bWarned = 0;
		}
		// Tested again because the clean-up above may have made room.
		if (Made.Num() >= VEHICLE_GRAPH_MaxLines)
		{
			if (!bWarned)
				GLog->Logf(NAME_Warning, TEXT("GraphData: no more than %i lines; %s is not drawn"),
				           INT(VEHICLE_GRAPH_MaxLines), *Name);
			bWarned = 1;
			return;
		}
		Made.AddItem(Name);
	}
	GStatGraph->AddDataPoint(Name, DataValue, 1);
	unguard;
}

void ASVehicle::GraphData(const FString& DataName, FLOAT DataValue)
{
	appVehicleGraphData(this, DataName, DataValue);
}

void AKVehicle::GraphData(const FString& DataName, FLOAT DataValue)
{
	appVehicleGraphData(this, DataName, DataValue);
}

/*-----------------------------------------------------------------------------
    Script natives.
-----------------------------------------------------------------------------*/

void ASVehicle::execGraphData(FFrame& Stack, void* /*Result*/)
{
	// The parameters are read from the script stream in the order they were passed, and P_FINISH
	// must close the list before the call.
	P_GET_STR(DataName);
	P_GET_FLOAT(DataValue);
	P_FINISH;
	GraphData(DataName, DataValue);
}

void ASVehicle::execUpdateVehicle(FFrame& Stack, void* /*Result*/)
{
	P_GET_FLOAT(DeltaTime);
	P_FINISH;
	UpdateVehicle(DeltaTime);
}

void AKVehicle::execGraphData(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(DataName);
	P_GET_FLOAT(DataValue);
	P_FINISH;
	GraphData(DataName, DataValue);
}

namespace
{
// The lookups below hand out the addresses of these constants, so they need static lifetime.
const Native GSVehicleGraphData = ZR_NATIVE(ASVehicle, execGraphData);
const Native GSVehicleUpdateVehicle = ZR_NATIVE(ASVehicle, execUpdateVehicle);
const Native GKVehicleGraphData = ZR_NATIVE(AKVehicle, execGraphData);
} // namespace

// Returns a pointer to the stored Native, not the function itself, or null for an unknown name.
void* appFindEngineSVehicleNative(const TCHAR* Name)
{
	if (!Name)
		return nullptr;
	if (appStrcmp(Name, TEXT("intASVehicleexecGraphData")) == 0)
		return const_cast<Native*>(&GSVehicleGraphData);
	if (appStrcmp(Name, TEXT("intASVehicleexecUpdateVehicle")) == 0)
		return const_cast<Native*>(&GSVehicleUpdateVehicle);
	return nullptr;
}

void* appFindEngineKVehicleNative(const TCHAR* Name)
{
	if (Name && appStrcmp(Name, TEXT("intAKVehicleexecGraphData")) == 0)
		return const_cast<Native*>(&GKVehicleGraphData);
	return nullptr;
}

/*-----------------------------------------------------------------------------
    Wheel bone posing.
-----------------------------------------------------------------------------*/

void ASVehicle::physKarma(FLOAT DeltaTime)
{
	guard(ASVehicle::physKarma);
	// The parent's physics step comes first, so the wheels are posed against the chassis's new
	// place; it may also delete the vehicle.
	AVehicle::physKarma(DeltaTime);
	if (bDeleteMe)
		return;
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	if (!SkelMesh)
	{
		WarnOnce(this, TEXT("ASVehicle::physKarma : No Skeletal Mesh!"), NAME_Log);
		return;
	}
	USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(SkelMesh->MeshGetInstance(this));
	if (!Inst)
	{
		WarnOnce(this, TEXT("ASVehicle::physKarma : No Skeletal Mesh Instance!"), NAME_Log);
		return;
	}
	const FMatrix L2W = LocalToWorld();
	FVector Up = Row(L2W, 2);
	// Normalising takes the scale out of the up axis, so the wheel offset below is in world units.
	// An axis of almost no length is left as it is, to avoid dividing by zero.
	if (Up.SizeSquared() > 1e-8f)
		Up = Up.UnsafeNormal();
	UBOOL bAnySpinning = 0;
	ForSimulatedWheels(this,
	                   [&](USVehicleWheel* W)
	                   {
		                   if (!std::isfinite(W->SpinRate))
			                   W->SpinRate = 0.f;
		                   // SpinRate is in radians per second and 0.159155 is 1 / (2 PI): a rate
		                   // of 6.2832 for one second adds 65535 units, about one turn. The
		                   // reduction that follows keeps the sign, so 70000 becomes 4464 and
		                   // -70000 becomes -4464.
		                   W->SpinAngle += FLOAT(W->SpinRate * DeltaTime * 65535.0 * 0.15915494309189535);
		                   // Whole turns of 65536 units change no pose: the angle
		                   // stays within one turn of zero.
		                   if (!std::isfinite(W->SpinAngle))
			                   W->SpinAngle = 0.f;
		                   else if (std::fabs(W->SpinAngle) >= 65536.f)
			                   W->SpinAngle = FLOAT(std::fmod(DOUBLE(W->SpinAngle), 65536.0));
		                   const FLOAT Steer = std::isfinite(W->SteerAngle) ? W->SteerAngle : 0.f;
		                   // Degrees to rotator units, 65535 / 360 per degree: 90 degrees give
		                   // 16383.75, cut to 16383.
		                   const INT s = appTrunc(FLOAT(Steer * 182.04166666666669));
		                   FRotator SteerRot(0, 0, 0);
		                   if (W->SteerAxis == BAXIS_X)
			                   SteerRot.Roll = s;
		                   else if (W->SteerAxis == BAXIS_Y)
			                   SteerRot.Pitch = s;
		                   else
			                   SteerRot.Yaw = s;
		                   FRotator SpinRot(0, 0, 0);
		                   if (W->SpinAxis == BAXIS_X)
			                   SpinRot.Roll = appTrunc(W->SpinAngle);
		                   else if (W->SpinAxis == BAXIS_Y)
			                   SpinRot.Pitch = appTrunc(-W->SpinAngle);
		                   else
			                   SpinRot.Yaw = appTrunc(-W->SpinAngle);
		                   FCoords Unit(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
		                   // Steering and spin go into one rotator because the bone is given a
		                   // single rotation. Rotations do not commute, so swapping the two would
		                   // change the pose of a steered wheel.
		                   const FRotator WheelRot = ((Unit * SteerRot) * SpinRot).OrthoRotation();
		                   Inst->SetBoneRotation(W->WheelBone, WheelRot, 0, 1.f);
		                   // Only the upward travel is limited; a negative compression passes
		                   // unchanged and moves the wheel down.
		                   FLOAT D = Lesser(W->Compression, W->MaxVisualCompression);
		                   if (!std::isfinite(D))
			                   D = 0.f;
		                   Inst->SetBoneDirection(W->WheelBone, FRotator(0, 0, 0), Up * D, 1.f, 0);
		                   if (W->SupportBone != NAME_None && std::fabs(W->SupportPivotDistance) > 0.001f)
		                   {
			                   // The arm's angle is the arctangent of travel over arm length,
			                   // turned from radians into rotator units. A travel of 10 on a
			                   // distance of 40 gives atan(0.25) = 0.245, or 2555 units; a
			                   // distance of -40 gives -2555.
			                   const FLOAT a = FLOAT(std::atan(D / W->SupportPivotDistance) * 10430.21875);
			                   FRotator ArmRot(0, 0, 0);
			                   if (W->SupportBoneAxis == BAXIS_X)
				                   ArmRot.Roll = appTrunc(a);
			                   else if (W->SupportBoneAxis == BAXIS_Y)
				                   ArmRot.Pitch = appTrunc(a);
			                   else
				                   ArmRot.Yaw = appTrunc(-a);
			                   Inst->SetBoneRotation(W->SupportBone, ArmRot, 0, 1.f);
		                   }
		                   // A rate this small is set to zero, so that a wheel which has almost
		                   // stopped no longer keeps the body awake.
		                   if (std::fabs(W->SpinRate) >= 0.01f)
			                   bAnySpinning = 1;
		                   else
			                   W->SpinRate = 0.f;
	                   });
	// Without this the body could fall asleep while wheels still turn.
	if (bAnySpinning)
		KWake();
	unguard;
}
