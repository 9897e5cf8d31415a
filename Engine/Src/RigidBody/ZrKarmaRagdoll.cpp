// Ragdolls: a skeletal actor's bones as rigid parts. Each bone that mainly
// skins some vertices gets a box body around those vertices (in the bone's
// frame), with its share of the parameters' mass by volume; each part is
// joined to the part of its nearest ancestor by a ball and socket whose
// cone limit keeps the limb within KRAGDOLL_ConeDegrees of where it started.
// The level's tri-list buffers bound the live ragdolls. Every tick the
// parts' poses go into their bones (the pose evaluation brings them into
// mesh space) and the actor follows the first part.
#include "ZrKarmaPrivate.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// The cone half angle of every ragdoll joint (degrees), the smallest half
// size of a part (world units), and the bounds of a velocity script may
// set (world units per second, radians per second).
const FLOAT KRAGDOLL_ConeDegrees = 45.f;
const FLOAT KRAGDOLL_MinHalf = 1.f;
const FLOAT KRAGDOLL_MaxSpeed = 1e5f;
const FLOAT KRAGDOLL_MaxSpin = 1000.f;
// Beyond these the ragdoll counts as gone and freezes (metres, metres per
// second).
const dReal KRAGDOLL_MaxDistance = 20000.0;
const dReal KRAGDOLL_MaxBodySpeed = 1000.0;

// A joint between two parts: the ball, the cone's motor and the limb axis
// in each part's frame as it was at the start.
struct FKRagdollJoint
{
	dJointID Ball = nullptr;
	dJointID Cone = nullptr;
	FKarmaModel* Parent = nullptr;
	FKarmaModel* Child = nullptr;
	dReal ParentAxis[3] = {0, 0, 1};
	dReal ChildAxis[3] = {0, 0, 1};
	dReal HalfAngle = 0;
};

USkeletalMeshInstance* RagdollSkelInstance(AActor* Actor)
{
	if (!Actor || !Actor->Mesh)
		return nullptr;
	UMeshInstance* I = Actor->Mesh->MeshGetInstance(Actor);
	return I ? I->GetUSkeletalMeshInstance() : nullptr;
}

// A body axis (column) of an ODE rotation, and a vector between frames.
void RagdollRotate(const dReal* R, const dReal In[3], dReal Out[3])
{
	for (INT r = 0; r < 3; r++)
		Out[r] = R[r * 4 + 0] * In[0] + R[r * 4 + 1] * In[1] + R[r * 4 + 2] * In[2];
}
void RagdollRotateBack(const dReal* R, const dReal In[3], dReal Out[3])
{
	for (INT c = 0; c < 3; c++)
		Out[c] = R[0 * 4 + c] * In[0] + R[1 * 4 + c] * In[1] + R[2 * 4 + c] * In[2];
}

// A world pose's axes made orthonormal (Gram-Schmidt); false when they are
// degenerate, not finite or mirrored.
UBOOL RagdollOrthonormal(FCoords& C)
{
	FVector X = C.XAxis, Y = C.YAxis;
	if (!appKarmaFinite(X) || !appKarmaFinite(Y) || !appKarmaFinite(C.ZAxis) || !appKarmaFinite(C.Origin))
		return 0;
	if (X.SizeSquared() < 1e-8f)
		return 0;
	X = X.SafeNormal();
	Y = Y - X * (Y | X);
	if (Y.SizeSquared() < 1e-8f)
		return 0;
	Y = Y.SafeNormal();
	const FVector Z = X ^ Y;
	if ((Z | C.ZAxis) <= 0.f)
		return 0;
	C.XAxis = X;
	C.YAxis = Y;
	C.ZAxis = Z;
	return 1;
}

void RagdollPoseToMatrix(const FCoords& C, dMatrix3 R)
{
	const FVector* Axes[3] = {&C.XAxis, &C.YAxis, &C.ZAxis};
	for (INT Col = 0; Col < 3; Col++)
	{
		R[0 * 4 + Col] = Axes[Col]->X;
		R[1 * 4 + Col] = Axes[Col]->Y;
		R[2 * 4 + Col] = Axes[Col]->Z;
	}
	R[3] = R[7] = R[11] = 0;
}

// A point of the bone's frame in the world.
FVector RagdollLocalToWorld(const FCoords& C, const FVector& Local)
{
	return C.Origin + C.XAxis * Local.X + C.YAxis * Local.Y + C.ZAxis * Local.Z;
}

// The bone's world pose that the part holds now.
FCoords RagdollBonePose(const FKarmaModel* Part)
{
	FCoords C = appKarmaBodyCoords(Part);
	C.Origin = C.Origin - C.XAxis * Part->PartCentre.X - C.YAxis * Part->PartCentre.Y - C.ZAxis * Part->PartCentre.Z;
	return C;
}

_KarmaTriListData* RagdollBufferOf(ULevel* Level, AActor* Holder)
{
	if (!Level)
		return nullptr;
	for (void* P : Level->TriListData)
		if (P && static_cast<_KarmaTriListData*>(P)->Holder == Holder)
			return static_cast<_KarmaTriListData*>(P);
	return nullptr;
}

void RagdollDestroyJoints(USkeletalMeshInstance* I)
{
	for (void* P : I->KSkelJoints)
	{
		FKRagdollJoint* J = static_cast<FKRagdollJoint*>(P);
		if (!J)
			continue;
		if (J->Cone)
			dJointDestroy(J->Cone);
		if (J->Ball)
			dJointDestroy(J->Ball);
		delete J;
	}
	I->KSkelJoints.Empty();
}

// The level lets go of the ragdoll: off its list, its buffer free.
void RagdollRelease(AActor* A)
{
	ULevel* Level = A ? A->XLevel : nullptr;
	if (!Level)
		return;
	Level->Ragdolls.RemoveItem(A);
	if (_KarmaTriListData* Buffer = RagdollBufferOf(Level, A))
		KarmaTriListDataInit(Buffer);
}

// The box of the parts in world units.
void RagdollUpdateBox(USkeletalMeshInstance* I)
{
	FBox Box(0);
	for (FKarmaModel* M : I->KSkelModels)
	{
		if (!M || !M->Geom)
			continue;
		float Min[3], Max[3];
		McdModelGetAABB(M, Min, Max);
		FVector Lo, Hi;
		KME2UPosition(&Lo, Min);
		KME2UPosition(&Hi, Max);
		if (appKarmaFinite(Lo) && appKarmaFinite(Hi))
			Box += FBox(Lo, Hi);
	}
	I->KRagdollBox = Box;
}

// The skeleton takes the parts' poses now (an evaluation earlier in this
// tick would otherwise stand).
void RagdollRefreshPose(USkeletalMeshInstance* I)
{
	I->LastGTicks = GTicks + 1;
	I->ForceBoneRefresh();
}

// Refuses a value once per actor (the first part carries the record).
void RagdollRefuse(AActor* Actor, DWORD Field, const TCHAR* What)
{
	USkeletalMeshInstance* I = KRagdollOf(Actor);
	if (I && I->KSkelModels.Num() && I->KSkelModels(0))
		appKarmaRefuse(I->KSkelModels(0), Field, What);
	else
		GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: refused %s"), Actor ? Actor->GetName() : TEXT("None"), What);
}
} // namespace

/*-----------------------------------------------------------------------------
    Buffers.
-----------------------------------------------------------------------------*/

void KarmaTriListDataInit(_KarmaTriListData* Data)
{
	if (!Data)
		return;
	Data->Holder = nullptr;
	Data->Contacts = 0;
}

void KInitLevelRagdollBuffers(ULevel* Level)
{
	guard(KInitLevelRagdollBuffers);
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info || Info->bNoRigidBodies)
		return;
	const INT Count = std::clamp(Info->RagdollBuffers, 0, INT(KRAGDOLL_MaxParts));
	for (INT i = 0; i < Count; i++)
	{
		_KarmaTriListData* Data =
		    static_cast<_KarmaTriListData*>(GMalloc->Malloc(sizeof(_KarmaTriListData), TEXT("RAGDOLL TRILIST")));
		KarmaTriListDataInit(Data);
		Level->TriListData.AddItem(Data);
	}
	unguard;
}

void KTermLevelRagdollBuffers(ULevel* Level)
{
	guard(KTermLevelRagdollBuffers);
	if (!Level)
		return;
	for (void* P : Level->TriListData)
		GMalloc->Free(P);
	Level->TriListData.Empty();
	unguard;
}

UBOOL KIsRagdollAvailable(ULevel* Level)
{
	return RagdollBufferOf(Level, nullptr) != nullptr;
}

void KMakeRagdollAvailable(ULevel* Level)
{
	guard(KMakeRagdollAvailable);
	if (!Level || KIsRagdollAvailable(Level))
		return;
	// The oldest live ragdoll stops where it is.
	while (Level->Ragdolls.Num() && !KIsRagdollAvailable(Level))
	{
		AActor* Oldest = Level->Ragdolls(0);
		KFreezeRagdoll(Oldest);
		Level->Ragdolls.RemoveItem(Oldest);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Start and end.
-----------------------------------------------------------------------------*/

UBOOL KInitSkeletonKarma(USkeletalMeshInstance* I)
{
	guard(KInitSkeletonKarma);
	AActor* A = I ? I->Actor : nullptr;
	USkeletalMesh* Skel = I ? I->GetSkelMesh() : nullptr;
	if (!A || !Skel || A->bDeleteMe || !KGData)
		return 0;
	FKarmaWorld* W = appKarmaWorldOf(A->XLevel);
	if (!W)
		return 0;
	// A frozen pose of an earlier ragdoll gives way to the new one.
	if (I->bKRagdollBoxFrozen)
		KTermSkeletonKarma(I);
	if (I->KSkelModels.Num())
		return 0;
	_KarmaTriListData* Buffer = RagdollBufferOf(A->XLevel, nullptr);
	if (!Buffer)
	{
		GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: no free ragdoll buffer in the level"), A->GetName());
		return 0;
	}
	const INT NumBones = Skel->RefSkeleton.Num();
	if (NumBones <= 0)
		return 0;

	// The bones' world poses now (the animated pose), then the box of each
	// bone around the vertices it mainly skins, in its reference frame.
	RagdollRefreshPose(I);
	TArray<FCoords> BonePose;
	BonePose.AddZeroed(NumBones);
	for (INT b = 0; b < NumBones; b++)
		BonePose(b) = I->GetBoneCoords(DWORD(b));
	TArray<FCoords> Ref;
	Ref.AddZeroed(NumBones);
	for (INT b = 0; b < NumBones; b++)
	{
		FQuatToFCoordsFast(Skel->RefSkeleton(b).Orientation, Skel->RefSkeleton(b).Position, Ref(b));
		const INT Parent = Skel->RefSkeleton(b).ParentIndex;
		if (b > 0 && Parent >= 0 && Parent < b)
			Ref(b) = Ref(b).ApplyPivot(Ref(Parent));
	}
	Skel->RawPoints.Load();
	Skel->RawInfluences.Load();
	const INT NumPoints = Skel->RawPoints.Num();
	TArray<INT> MainBone;
	TArray<FLOAT> MainWeight;
	MainBone.AddZeroed(NumPoints);
	MainWeight.AddZeroed(NumPoints);
	for (INT v = 0; v < NumPoints; v++)
		MainBone(v) = -1;
	for (const FVertInfluence& Inf : Skel->RawInfluences)
		// A shared vertex goes to the child (the later bone).
		if (Inf.VertexIndex < NumPoints && Inf.BoneIndex < NumBones &&
		    (Inf.Weight > MainWeight(Inf.VertexIndex) ||
		     (Inf.Weight == MainWeight(Inf.VertexIndex) && INT(Inf.BoneIndex) > MainBone(Inf.VertexIndex))))
		{
			MainWeight(Inf.VertexIndex) = Inf.Weight;
			MainBone(Inf.VertexIndex) = Inf.BoneIndex;
		}
	TArray<FBox> Boxes;
	Boxes.AddZeroed(NumBones);
	for (INT v = 0; v < NumPoints; v++)
	{
		const INT b = MainBone(v);
		if (b < 0)
			continue;
		// The bone's reference frame: its axes are the rows that bone
		// spaces keep in their components.
		const FCoords& R = Ref(b);
		const FVector D = Skel->RawPoints(v) - R.Origin;
		const FVector Local(D | FVector(R.XAxis.X, R.YAxis.X, R.ZAxis.X), D | FVector(R.XAxis.Y, R.YAxis.Y, R.ZAxis.Y),
		                    D | FVector(R.XAxis.Z, R.YAxis.Z, R.ZAxis.Z));
		if (appKarmaFinite(Local))
			Boxes(b) += Local;
	}

	// The mesh's scale in the world (uniform: the mean of its axes).
	const FMatrix ToWorld = I->MeshToWorld();
	FLOAT Scale = 0.f;
	for (INT j = 0; j < 3; j++)
		Scale += FVector(ToWorld.M[j][0], ToWorld.M[j][1], ToWorld.M[j][2]).Size() / 3.f;
	if (!appKarmaFinite(Scale) || Scale < 1e-3f || Scale > 1e3f)
	{
		GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: refused a mesh scale that is not finite or out of range"),
		           A->GetName());
		return 0;
	}

	// The parts: one per bone with a box, in bone order.
	TArray<INT> PartBones;
	for (INT b = 0; b < NumBones; b++)
	{
		if (!Boxes(b).IsValid)
			continue;
		if (!RagdollOrthonormal(BonePose(b)))
		{
			GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: bone %i has no sound pose; the ragdoll is refused"),
			           A->GetName(), b);
			return 0;
		}
		if (PartBones.Num() >= KRAGDOLL_MaxParts)
		{
			GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: at most %i parts; the other bones follow their parents"),
			           A->GetName(), INT(KRAGDOLL_MaxParts));
			break;
		}
		PartBones.AddItem(b);
	}
	if (!PartBones.Num() || W->Models.Num() + PartBones.Num() > KGData->MaxBodies)
	{
		GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: no parts (no skinned vertices, or the level is full of bodies)"),
		           A->GetName());
		return 0;
	}

	UKarmaParams* Params = Cast<UKarmaParams>(A->KParams);
	FLOAT TotalMass = Params ? Params->Mass : 1.f;
	if (!appKarmaSaneMass(TotalMass))
	{
		GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: refused a mass that is not finite, 0 or less, or too large"),
		           A->GetName());
		TotalMass = 1.f;
	}
	FLOAT Friction = 0.6f, Restitution = 0.f, LinDamp = 0.01f, AngDamp = 0.05f;
	if (UKarmaParamsCollision* C = Cast<UKarmaParamsCollision>(A->KParams))
	{
		if (appKarmaFinite(C->Friction) && C->Friction >= 0.f && C->Friction <= 100.f)
			Friction = C->Friction;
		if (appKarmaFinite(C->Restitution) && C->Restitution >= 0.f && C->Restitution <= 1.f)
			Restitution = C->Restitution;
	}
	if (Params)
	{
		if (appKarmaFinite(Params->LinearDamping) && Params->LinearDamping >= 0.f && Params->LinearDamping <= 1.f)
			LinDamp = std::max(LinDamp, Params->LinearDamping);
		if (appKarmaFinite(Params->AngularDamping) && Params->AngularDamping >= 0.f && Params->AngularDamping <= 1.f)
			AngDamp = std::max(AngDamp, Params->AngularDamping);
	}
	TArray<FVector> Halves;
	FLOAT TotalVolume = 0.f;
	for (INT p = 0; p < PartBones.Num(); p++)
	{
		const FBox& B = Boxes(PartBones(p));
		FVector H = (B.Max - B.Min) * (0.5f * Scale);
		H.X = std::max(H.X, KRAGDOLL_MinHalf);
		H.Y = std::max(H.Y, KRAGDOLL_MinHalf);
		H.Z = std::max(H.Z, KRAGDOLL_MinHalf);
		Halves.AddItem(H);
		TotalVolume += 8.f * H.X * H.Y * H.Z;
	}
	const UBOOL bVelocity = appKarmaSaneVector(A->Velocity, KRAGDOLL_MaxSpeed);

	for (INT p = 0; p < PartBones.Num(); p++)
	{
		const INT b = PartBones(p);
		const FBox& B = Boxes(b);
		FKarmaModel* M = new FKarmaModel;
		M->Owner = A;
		M->World = W;
		M->Skeleton = I;
		M->RagdollBone = b;
		M->HalfExtent = Halves(p);
		M->Radius = std::max(M->HalfExtent.X, std::max(M->HalfExtent.Y, M->HalfExtent.Z));
		M->Friction = Friction;
		M->Restitution = Restitution;
		M->PartCentre = (B.Min + B.Max) * (0.5f * Scale);
		M->PartMass = TotalMass * (8.f * M->HalfExtent.X * M->HalfExtent.Y * M->HalfExtent.Z) / TotalVolume;
		if (!appKarmaSaneMass(M->PartMass))
			M->PartMass = std::max(1e-3f, TotalMass / PartBones.Num());
		const dReal SX = 2 * M->HalfExtent.X * K_U2MEScale, SY = 2 * M->HalfExtent.Y * K_U2MEScale,
		            SZ = 2 * M->HalfExtent.Z * K_U2MEScale;
		M->Geom = dCreateBox(W->Space, SX, SY, SZ);
		dGeomSetData(M->Geom, M);
		M->Body = dBodyCreate(W->World);
		dMass Mass;
		dMassSetZero(&Mass);
		dMassSetBoxTotal(&Mass, M->PartMass, SX, SY, SZ);
		dBodySetMass(M->Body, &Mass);
		dGeomSetBody(M->Geom, M->Body);
		dBodySetLinearDamping(M->Body, LinDamp);
		dBodySetAngularDamping(M->Body, AngDamp);
		const FCoords& Pose = BonePose(b);
		dReal P[3];
		appKarmaToMetres(RagdollLocalToWorld(Pose, M->PartCentre), P);
		dBodySetPosition(M->Body, P[0], P[1], P[2]);
		dMatrix3 R;
		RagdollPoseToMatrix(Pose, R);
		dBodySetRotation(M->Body, R);
		if (bVelocity)
			dBodySetLinearVel(M->Body, A->Velocity.X * K_U2MEScale, A->Velocity.Y * K_U2MEScale,
			                  A->Velocity.Z * K_U2MEScale);
		W->Models.AddItem(M);
		I->KSkelModels.AddItem(M);
	}

	// The joints: each part to its nearest ancestor's part, at the bone's
	// origin.
	TArray<INT> PartOfBone;
	PartOfBone.AddZeroed(NumBones);
	for (INT b = 0; b < NumBones; b++)
		PartOfBone(b) = -1;
	for (INT p = 0; p < PartBones.Num(); p++)
		PartOfBone(PartBones(p)) = p;
	for (INT p = 0; p < PartBones.Num(); p++)
	{
		const INT b = PartBones(p);
		INT Up = b > 0 ? Skel->RefSkeleton(b).ParentIndex : -1;
		for (INT Guard = 0; Up >= 0 && Up < NumBones && PartOfBone(Up) < 0 && Guard < NumBones; Guard++)
			Up = Up > 0 ? Skel->RefSkeleton(Up).ParentIndex : -1;
		if (Up < 0 || Up >= NumBones || PartOfBone(Up) < 0 || PartOfBone(Up) == p)
			continue;
		FKRagdollJoint* J = new FKRagdollJoint;
		J->Parent = I->KSkelModels(PartOfBone(Up));
		J->Child = I->KSkelModels(p);
		J->HalfAngle = KRAGDOLL_ConeDegrees * PI / 180.0;
		J->Ball = dJointCreateBall(W->World, nullptr);
		dJointAttach(J->Ball, J->Parent->Body, J->Child->Body);
		dReal Anchor[3];
		appKarmaToMetres(BonePose(b).Origin, Anchor);
		dJointSetBallAnchor(J->Ball, Anchor[0], Anchor[1], Anchor[2]);
		// The limb runs from the joint to the part's centre.
		FVector Limb = J->Child->PartCentre.SafeNormal();
		if (Limb.IsZero())
			Limb = FVector(0, 0, 1);
		J->ChildAxis[0] = Limb.X;
		J->ChildAxis[1] = Limb.Y;
		J->ChildAxis[2] = Limb.Z;
		dReal World[3];
		RagdollRotate(dBodyGetRotation(J->Child->Body), J->ChildAxis, World);
		RagdollRotateBack(dBodyGetRotation(J->Parent->Body), World, J->ParentAxis);
		J->Cone = dJointCreateAMotor(W->World, nullptr);
		dJointAttach(J->Cone, J->Parent->Body, J->Child->Body);
		dJointSetAMotorMode(J->Cone, dAMotorUser);
		dJointSetAMotorNumAxes(J->Cone, 0);
		I->KSkelJoints.AddItem(J);
	}

	// The skeleton follows the parts.
	I->KPhysBoneFlags.Empty(NumBones);
	I->KPhysBoneFlags.AddZeroed(NumBones);
	I->KPhysBonePoses.Empty(NumBones);
	I->KPhysBonePoses.AddZeroed(NumBones);
	for (INT b = 0; b < NumBones; b++)
		I->KPhysBonePoses(b) = BonePose(b);
	for (INT b : PartBones)
		I->KPhysBoneFlags(b) = 1;
	I->KPhysRootIndex = PartBones(0);
	I->KPhysLastIndex = PartBones.Last();
	I->KLastTraceHit = -1;
	I->KBoneLifters.Empty();
	I->bRagdollInitialized = 1;
	I->bPhysicsPose = 1;
	I->bForceRefPose = 1;
	I->bKRagdollBoxFrozen = 0;
	I->bKRagdollBoxLive = 1;
	RagdollUpdateBox(I);
	appKarmaSetModel(A, I->KSkelModels(0));
	Buffer->Holder = A;
	A->XLevel->Ragdolls.AddUniqueItem(A);
	RagdollRefreshPose(I);
	return 1;
	unguard;
}

void KTermSkeletonKarma(USkeletalMeshInstance* I)
{
	guard(KTermSkeletonKarma);
	if (!I)
		return;
	AActor* Holder = I->Actor;
	for (FKarmaModel* M : I->KSkelModels)
		if (M && M->Owner)
			Holder = M->Owner;
	RagdollDestroyJoints(I);
	for (FKarmaModel* M : I->KSkelModels)
		if (M)
		{
			M->Skeleton = nullptr;
			appKarmaDestroyModel(M);
		}
	const UBOOL bHad = I->bRagdollInitialized || I->KSkelModels.Num() || I->bKRagdollBoxFrozen;
	I->KSkelModels.Empty();
	I->KBoneLifters.Empty();
	if (bHad)
	{
		RagdollRelease(Holder);
		I->KPhysBoneFlags.Empty();
		I->KPhysBonePoses.Empty();
		I->bRagdollInitialized = 0;
		I->bPhysicsPose = 0;
		I->bForceRefPose = 0;
		I->bKRagdollBoxFrozen = 0;
		I->bKRagdollBoxLive = 0;
		I->KLastTraceHit = -1;
		I->KRagdollBox = FBox(0);
		if (I->Actor && !I->Actor->bDeleteMe && I->BoneSpaces.Num())
			RagdollRefreshPose(I);
	}
	KTermGameKarma();
	unguard;
}

void KFreezeRagdoll(AActor* Actor)
{
	guard(KFreezeRagdoll);
	USkeletalMeshInstance* I = KRagdollOf(Actor);
	if (!I || !I->KSkelModels.Num() || I->bKRagdollBoxFrozen)
		return;
	// The parts' poses are the last word; the parts become static boxes
	// where they are (traces still find them; nothing moves them).
	for (FKarmaModel* M : I->KSkelModels)
		if (M && M->Body)
			I->KPhysBonePoses(M->RagdollBone) = RagdollBonePose(M);
	RagdollDestroyJoints(I);
	for (FKarmaModel* M : I->KSkelModels)
	{
		if (!M || !M->Body)
			continue;
		appKarmaForgetKitBody(M->World, M);
		const FCoords C = appKarmaBodyCoords(M);
		dGeomDestroy(M->Geom);
		dBodyDestroy(M->Body);
		M->Body = nullptr;
		M->Geom = dCreateBox(M->World->Space, 2 * M->HalfExtent.X * K_U2MEScale, 2 * M->HalfExtent.Y * K_U2MEScale,
		                     2 * M->HalfExtent.Z * K_U2MEScale);
		dGeomSetData(M->Geom, M);
		dReal P[3];
		appKarmaToMetres(C.Origin, P);
		dGeomSetPosition(M->Geom, P[0], P[1], P[2]);
		dMatrix3 R;
		RagdollPoseToMatrix(C, R);
		dGeomSetRotation(M->Geom, R);
	}
	// From here on the parts move with the actor.
	for (FKarmaModel* M : I->KSkelModels)
		if (M)
		{
			M->OwnerLocation = Actor->Location;
			M->OwnerRotation = Actor->Rotation;
		}
	I->KBoneLifters.Empty();
	RagdollUpdateBox(I);
	I->bKRagdollBoxFrozen = 1;
	I->bKRagdollBoxLive = 0;
	Actor->Velocity = FVector(0, 0, 0);
	RagdollRelease(Actor);
	RagdollRefreshPose(I);
	unguard;
}

void appKarmaFollowFrozenRagdoll(FKarmaModel* Part)
{
	guard(appKarmaFollowFrozenRagdoll);
	USkeletalMeshInstance* I = Part ? Part->Skeleton : nullptr;
	AActor* A = Part ? Part->Owner : nullptr;
	if (!I || !A || Part->Body || !I->bKRagdollBoxFrozen || A->bStatic)
		return;
	if (A->Location == Part->OwnerLocation && A->Rotation == Part->OwnerRotation)
		return;
	if (!appKarmaSaneVector(A->Location, 1e6f))
		return;
	// The actor's change of place and turn: a point of its old frame goes
	// to the same point of its new frame.
	const FVector From = Part->OwnerLocation, To = A->Location;
	const FCoords Old = GMath.UnitCoords / Part->OwnerRotation;
	const FCoords New = GMath.UnitCoords / A->Rotation;
	const auto Turn = [&](const FVector& V)
	{ return New.XAxis * (V | Old.XAxis) + New.YAxis * (V | Old.YAxis) + New.ZAxis * (V | Old.ZAxis); };
	const auto Carry = [&](FCoords& C)
	{
		C.Origin = To + Turn(C.Origin - From);
		C.XAxis = Turn(C.XAxis);
		C.YAxis = Turn(C.YAxis);
		C.ZAxis = Turn(C.ZAxis);
	};
	for (FKarmaModel* M : I->KSkelModels)
	{
		if (!M || M->Body || !M->Geom)
			continue;
		FCoords C = appKarmaBodyCoords(M);
		Carry(C);
		if (RagdollOrthonormal(C))
		{
			dReal P[3];
			appKarmaToMetres(C.Origin, P);
			dGeomSetPosition(M->Geom, P[0], P[1], P[2]);
			dMatrix3 R;
			RagdollPoseToMatrix(C, R);
			dGeomSetRotation(M->Geom, R);
		}
		M->OwnerLocation = To;
		M->OwnerRotation = A->Rotation;
	}
	// The bones keep their frozen pose in the new place.
	for (FCoords& Pose : I->KPhysBonePoses)
		Carry(Pose);
	RagdollUpdateBox(I);
	RagdollRefreshPose(I);
	unguard;
}

USkeletalMeshInstance* KRagdollOf(AActor* Actor)
{
	USkeletalMeshInstance* I = RagdollSkelInstance(Actor);
	return I && I->KSkelModels.Num() ? I : nullptr;
}

FKarmaModel* KRagdollPartOfBone(USkeletalMeshInstance* I, INT Bone)
{
	USkeletalMesh* Skel = I ? I->GetSkelMesh() : nullptr;
	if (!Skel || Bone < 0 || Bone >= Skel->RefSkeleton.Num())
		return nullptr;
	for (INT Guard = 0; Bone >= 0 && Guard <= Skel->RefSkeleton.Num(); Guard++)
	{
		for (FKarmaModel* M : I->KSkelModels)
			if (M && M->RagdollBone == Bone)
				return M;
		Bone = Bone > 0 ? Skel->RefSkeleton(Bone).ParentIndex : -1;
	}
	return nullptr;
}

/*-----------------------------------------------------------------------------
    The per-tick step: the bones and the actor follow the parts.
-----------------------------------------------------------------------------*/

void AActor::physKarmaRagDoll(FLOAT /*DeltaTime*/)
{
	guard(AActor::physKarmaRagDoll);
	USkeletalMeshInstance* I = KRagdollOf(this);
	if (!I || !XLevel || I->bKRagdollBoxFrozen)
		return;
	FKarmaModel* Root = I->KSkelModels(0);
	if (!Root || !Root->Body)
		return;
	// A part gone wild (not finite, too far, too fast): the ragdoll stops
	// where it last was sound.
	for (FKarmaModel* M : I->KSkelModels)
	{
		const dReal* P = dBodyGetPosition(M->Body);
		const dReal* V = dBodyGetLinearVel(M->Body);
		UBOOL bBad = 0;
		for (INT k = 0; k < 3; k++)
			bBad |= !(std::fabs(P[k]) <= KRAGDOLL_MaxDistance) || !(std::fabs(V[k]) <= KRAGDOLL_MaxBodySpeed);
		if (bBad)
		{
			appKarmaRefuse(Root, KFIELD_Pose, TEXT("a ragdoll part that left the world; the ragdoll is frozen"));
			for (INT k = 0; k < I->KSkelModels.Num(); k++)
				if (FKarmaModel* Part = I->KSkelModels(k))
				{
					dBodySetLinearVel(Part->Body, 0, 0, 0);
					dBodySetAngularVel(Part->Body, 0, 0, 0);
				}
			KFreezeRagdoll(this);
			return;
		}
	}
	for (FKarmaModel* M : I->KSkelModels)
		if (M->RagdollBone >= 0 && M->RagdollBone < I->KPhysBonePoses.Num())
			I->KPhysBonePoses(M->RagdollBone) = RagdollBonePose(M);
RagdollUpdateBox(I);
	// The actor goes where the first part's bone is (the level's move, then
	// put there when the move falls short).
	const FVector NewLocation = I->KPhysBonePoses(Root->RagdollBone).Origin;
	if (NewLocation != Location)
	{
		FCheckResult Hit(1.f);
		XLevel->MoveActor(this, NewLocation - Location, Rotation, Hit);
		if (bDeleteMe || KRagdollOf(this) != I)
			return;
		if ((Location - NewLocation).SizeSquared() > 0.01f)
			XLevel->FarMoveActor(this, NewLocation, 0, 1);
		if (bDeleteMe || KRagdollOf(this) != I)
			return;
	}
	Velocity = dBodyIsEnabled(Root->Body) ? appKarmaToUnits(dBodyGetLinearVel(Root->Body)) : FVector(0, 0, 0);
	RagdollRefreshPose(I);
	unguard;
}

/*-----------------------------------------------------------------------------
    Each sub-step: cone limits and lifters.
-----------------------------------------------------------------------------*/

FLOAT KRagdollJointSwing(USkeletalMeshInstance* I, INT Joint)
{
	if (!I || Joint < 0 || Joint >= I->KSkelJoints.Num())
		return 0.f;
	const FKRagdollJoint* J = static_cast<const FKRagdollJoint*>(I->KSkelJoints(Joint));
	if (!J || !J->Parent->Body || !J->Child->Body)
		return 0.f;
	dReal Wp[3], Wc[3];
	RagdollRotate(dBodyGetRotation(J->Parent->Body), J->ParentAxis, Wp);
	RagdollRotate(dBodyGetRotation(J->Child->Body), J->ChildAxis, Wc);
	const dReal Cos = std::clamp(Wp[0] * Wc[0] + Wp[1] * Wc[1] + Wp[2] * Wc[2], dReal(-1), dReal(1));
	return FLOAT(std::acos(Cos) * 180.0 / PI);
}

UBOOL appKarmaIsActorModel(const FKarmaModel* M)
{
	return M && M->Owner && appKarmaFindModel(M->Owner) == M;
}

void appKarmaStepRagdolls(FKarmaWorld* W, FLOAT DeltaSeconds)
{
	if (!W || !W->Level || !appKarmaSaneStep(DeltaSeconds))
		return;
	for (INT r = 0; r < W->Level->Ragdolls.Num(); r++)
	{
		USkeletalMeshInstance* I = KRagdollOf(W->Level->Ragdolls(r));
		if (!I || I->bKRagdollBoxFrozen)
			continue;
		// The cone: the swing of the child's limb away from its axis in the
		// parent's frame is a motor angle about the swing's axis, stopped at
		// the half angle.
		for (void* P : I->KSkelJoints)
		{
			FKRagdollJoint* J = static_cast<FKRagdollJoint*>(P);
			if (!J || !J->Cone || !J->Parent->Body || !J->Child->Body)
				continue;
			dReal Wp[3], Wc[3];
			RagdollRotate(dBodyGetRotation(J->Parent->Body), J->ParentAxis, Wp);
			RagdollRotate(dBodyGetRotation(J->Child->Body), J->ChildAxis, Wc);
			const dReal Axis[3] = {Wp[1] * Wc[2] - Wp[2] * Wc[1], Wp[2] * Wc[0] - Wp[0] * Wc[2],
			                       Wp[0] * Wc[1] - Wp[1] * Wc[0]};
			const dReal Sin = std::sqrt(Axis[0] * Axis[0] + Axis[1] * Axis[1] + Axis[2] * Axis[2]);
			const dReal Cos = Wp[0] * Wc[0] + Wp[1] * Wc[1] + Wp[2] * Wc[2];
			const dReal Angle = std::atan2(Sin, Cos);
			if (!std::isfinite(Angle) || Sin < 1e-6 || Angle < J->HalfAngle * 0.5)
			{
				dJointSetAMotorNumAxes(J->Cone, 0);
				continue;
			}
			dJointSetAMotorNumAxes(J->Cone, 1);
			// The motor turns the first body (the parent) toward the
			// second: the swing is about the reversed axis.
			dJointSetAMotorAxis(J->Cone, 0, 0, -Axis[0] / Sin, -Axis[1] / Sin, -Axis[2] / Sin);
			dJointSetAMotorAngle(J->Cone, 0, Angle);
			dJointSetAMotorParam(J->Cone, dParamFMax, 0);
			dJointSetAMotorParam(J->Cone, dParamLoStop, -dInfinity);
			dJointSetAMotorParam(J->Cone, dParamHiStop, J->HalfAngle);
			dJointSetAMotorParam(J->Cone, dParamStopERP, 0.4);
		}
		// The lifters: a push up toward the lift speed, that holds the
		// whole ragdoll's weight, within the lifter's force.
		FLOAT Total = 0.f;
		for (FKarmaModel* M : I->KSkelModels)
			Total += M->PartMass;
		for (const FKBoneLifter& L : I->KBoneLifters)
		{
			FKarmaModel* M = KRagdollPartOfBone(I, L.Bone);
			if (!M || !M->Body)
				continue;
			const FLOAT Gravity = M->Owner && M->Owner->PhysicsVolume
			                          ? std::fabs(M->Owner->PhysicsVolume->Gravity.Z) * K_U2MEScale
			                          : 19.f;
			const dReal Vz = dBodyGetLinearVel(M->Body)[2];
			dReal Push = Total * (std::min(Gravity, 1e3f) + (L.LiftSpeed * K_U2MEScale - Vz) * 10.0);
			Push = std::clamp(Push, dReal(0), dReal(L.MaxForce));
			if (std::isfinite(Push) && Push > 0)
			{
				dBodyEnable(M->Body);
				dBodyAddForce(M->Body, 0, 0, Push);
			}
		}
	}
}

/*-----------------------------------------------------------------------------
    What script asks of a ragdoll.
-----------------------------------------------------------------------------*/

UBOOL KSetSkelVel(AActor* Actor, const FVector& Velocity, const FVector& AngVelocity, UBOOL bAdd)
{
	guard(KSetSkelVel);
	USkeletalMeshInstance* I = KRagdollOf(Actor);
	if (!I || I->bKRagdollBoxFrozen)
		return 0;
	if (!appKarmaSaneVector(Velocity, KRAGDOLL_MaxSpeed) || !appKarmaSaneVector(AngVelocity, KRAGDOLL_MaxSpin))
	{
		RagdollRefuse(Actor, KFIELD_State, TEXT("a ragdoll velocity that is not finite or too large"));
		return 0;
	}
	for (FKarmaModel* M : I->KSkelModels)
	{
		if (!M || !M->Body)
			continue;
		dReal V[3] = {Velocity.X * K_U2MEScale, Velocity.Y * K_U2MEScale, Velocity.Z * K_U2MEScale};
		dReal S[3] = {AngVelocity.X, AngVelocity.Y, AngVelocity.Z};
		if (bAdd)
		{
			const dReal* Old = dBodyGetLinearVel(M->Body);
			const dReal* OldS = dBodyGetAngularVel(M->Body);
			for (INT k = 0; k < 3; k++)
			{
				V[k] += Old[k];
				S[k] += OldS[k];
			}
		}
		dBodySetLinearVel(M->Body, V[0], V[1], V[2]);
		dBodySetAngularVel(M->Body, S[0], S[1], S[2]);
		dBodyEnable(M->Body);
	}
	return 1;
	unguard;
}

FLOAT KGetSkelMass(AActor* Actor)
{
	USkeletalMeshInstance* I = KRagdollOf(Actor);
	FLOAT Total = 0.f;
	if (I)
		for (FKarmaModel* M : I->KSkelModels)
			if (M)
				Total += M->PartMass;
	return Total;
}

UBOOL KAddBoneLifter(AActor* Actor, FName BoneName, FLOAT LiftSpeed, FLOAT MaxForce)
{
	guard(KAddBoneLifter);
	USkeletalMeshInstance* I = KRagdollOf(Actor);
	if (!I || I->bKRagdollBoxFrozen)
		return 0;
	const INT Bone = I->MatchRefBone(BoneName);
	if (!KRagdollPartOfBone(I, Bone))
	{
		GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: no part for a lifter on bone %s"), Actor->GetName(),
		           *BoneName);
		return 0;
	}
	if (!appKarmaFinite(LiftSpeed) || std::fabs(LiftSpeed) > KRAGDOLL_MaxSpeed || !appKarmaFinite(MaxForce) ||
	    MaxForce < 0.f || MaxForce > 1e7f)
	{
		RagdollRefuse(Actor, KFIELD_Force, TEXT("a bone lifter whose speed or force is not finite or out of range"));
		return 0;
	}
	for (FKBoneLifter& L : I->KBoneLifters)
		if (L.Bone == Bone)
		{
			L.LiftSpeed = LiftSpeed;
			L.MaxForce = MaxForce;
			return 1;
		}
	if (I->KBoneLifters.Num() >= KRAGDOLL_MaxLifters)
	{
		GLog->Logf(NAME_Warning, TEXT("Ragdoll %s: at most %i bone lifters"), Actor->GetName(),
		           INT(KRAGDOLL_MaxLifters));
		return 0;
	}
	FKBoneLifter L;
	L.Bone = Bone;
	L.LiftSpeed = LiftSpeed;
	L.MaxForce = MaxForce;
	I->KBoneLifters.AddItem(L);
	return 1;
	unguard;
}

void KRemoveLifterFromBone(AActor* Actor, FName BoneName)
{
	USkeletalMeshInstance* I = KRagdollOf(Actor);
	if (!I)
		return;
	const INT Bone = I->MatchRefBone(BoneName);
	for (INT i = I->KBoneLifters.Num() - 1; i >= 0; i--)
		if (I->KBoneLifters(i).Bone == Bone)
			I->KBoneLifters.Remove(i);
}

void KRemoveAllBoneLifters(AActor* Actor)
{
	if (USkeletalMeshInstance* I = KRagdollOf(Actor))
		I->KBoneLifters.Empty();
}
