// A four-bone skeleton with its animation set, built in memory from the
// tables below, and a reference pose evaluator and skinner in plain double
// 3x3 matrices that tests compare the engine's pose and skinning with.
//
// Bones: Root (0), Spine (1, on Root), Arm (2, on Spine), Leg (3, on Root);
// the alias "Weapon" stands for Arm with an offset. Sequences turn single
// bones about one axis by the angles of their key tables.
#pragma once

#include "Engine.h"

#include <cmath>
#include <vector>

namespace ZrSkelKit
{
enum
{
	KIT_BONES = 4,
};

struct FKitBone
{
	const TCHAR* Name;
	INT Parent;
	double Offset[3];
	// Reference rotation: about Axis (0 X, 1 Y, 2 Z) by Degrees.
	INT Axis;
	double Degrees;
};
inline const FKitBone GKitBones[KIT_BONES] = {
    {TEXT("Root"), 0, {0, 0, 0}, 2, 0},
    {TEXT("Spine"), 0, {0, 0, 10}, 0, 0},
    {TEXT("Arm"), 1, {0, 6, 8}, 0, 20},
    {TEXT("Leg"), 0, {0, 3, -10}, 1, 0},
};

struct FKitKey
{
	double Time;    // seconds
	double Degrees; // about the track's axis
	double Root[3]; // the root's offset (Root tracks only)
};
struct FKitTrack
{
	INT Bone;
	INT Axis;
	std::vector<FKitKey> Keys;
};
struct FKitSeq
{
	const TCHAR* Name;
	INT Frames;
	double Seconds;
	std::vector<FKitTrack> Tracks;
	std::vector<double> Notifies; // times as fractions
	const TCHAR* Group = nullptr;
};

// A key table of Count evenly spaced keys over Seconds (angle i * Step).
inline std::vector<FKitKey> KitRamp(INT Count, double Seconds, double Step)
{
	std::vector<FKitKey> K;
	for (INT i = 0; i < Count; i++)
		K.push_back({Seconds * i / Count, Step * i, {0, 0, 0}});
	return K;
}

inline const std::vector<FKitSeq>& KitSeqs()
{
	static const std::vector<FKitSeq> Seqs = {
	    // 10 frames at 10 per second; Spine and Arm swing.
	    {TEXT("Ten"),
	     10,
	     1.0,
	     {{1, 1, {{0, 0, {}}, {0.5, 40, {}}}}, {2, 2, {{0, 10, {}}, {0.5, 70, {}}}}, {3, 0, {{0, 0, {}}, {0.5, -30, {}}}}},
	     {},
	     TEXT("Walking")},
	    // The same length with five notifies.
	    {TEXT("Five"), 10, 1.0, {{1, 1, {{0, 0, {}}, {0.5, 20, {}}}}}, {0.1, 0.2, 0.3, 0.4, 0.5}},
	    // One frame.
	    {TEXT("One"), 1, 0.1, {{1, 1, {{0, 15, {}}}}}, {}},
	    // Upper body: Spine bends about X, Arm about Y.
	    {TEXT("Wave"), 10, 1.0, {{1, 0, {{0, 10, {}}, {0.5, 30, {}}}}, {2, 1, {{0, -20, {}}, {0.5, 50, {}}}}}, {}},
	    // 40 keys on the arm.
	    {TEXT("Long"), 40, 4.0, {{2, 0, KitRamp(40, 4.0, 3.0)}}, {}},
	    // The root moves 100 units forward.
	    {TEXT("Move"),
	     10,
	     1.0,
	     {{0, 2, {{0, 0, {0, 0, 0}}, {0.5, 0, {50, 0, 0}}, {0.9, 0, {90, 0, 0}}}}},
	     {}},
	};
	return Seqs;
}

// The alias of the kit.
inline const TCHAR* KitAliasName()
{
	return TEXT("Weapon");
}
inline const double GKitAliasOffset[3] = {0, 0, -6};

/*-----------------------------------------------------------------------------
    Plain double math.
-----------------------------------------------------------------------------*/

struct FQ
{
	double X = 0, Y = 0, Z = 0, W = 1;
};
struct FM
{
	double M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

inline FQ AxisQuat(INT Axis, double Degrees)
{
	const double H = Degrees * 3.14159265358979323846 / 360.0;
	FQ Q;
	Q.W = std::cos(H);
	(Axis == 0 ? Q.X : Axis == 1 ? Q.Y : Q.Z) = std::sin(H);
	return Q;
}

// The rotation taking a bone-local direction to its parent's frame.
inline FM QuatMatrix(const FQ& Q)
{
	// The standard rotation of the conjugate: bone axes are stored as the
	// rows of the quaternion's matrix.
	const double x = Q.X, y = Q.Y, z = Q.Z, w = Q.W;
	const double S[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
	                        {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
	                        {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
	FM R;
	for (INT i = 0; i < 3; i++)
		for (INT j = 0; j < 3; j++)
			R.M[i][j] = S[j][i];
	return R;
}

inline FM Mul(const FM& A, const FM& B)
{
	FM R;
	for (INT i = 0; i < 3; i++)
		for (INT j = 0; j < 3; j++)
		{
			R.M[i][j] = 0;
			for (INT k = 0; k < 3; k++)
				R.M[i][j] += A.M[i][k] * B.M[k][j];
		}
	return R;
}

inline void MulVec(const FM& A, const double V[3], double Out[3])
{
	for (INT i = 0; i < 3; i++)
		Out[i] = A.M[i][0] * V[0] + A.M[i][1] * V[1] + A.M[i][2] * V[2];
}

// The engine's blend of rotations along the shorter arc: linear and
// renormalised while the quaternions' dot product is at least 0.55
// (rotations less than about 113 degrees apart), spherical beyond.
inline FQ Blend(const FQ& A, const FQ& B, double T)
{
	const double D = A.X * B.X + A.Y * B.Y + A.Z * B.Z + A.W * B.W;
	const double S = D < 0 ? -1 : 1;
	double W0 = 1 - T, W1 = T;
	if (std::fabs(D) < 0.55)
	{
		const double Omega = std::acos(std::fabs(D));
		W0 = std::sin((1 - T) * Omega) / std::sin(Omega);
		W1 = std::sin(T * Omega) / std::sin(Omega);
	}
	FQ R{A.X * W0 + B.X * W1 * S, A.Y * W0 + B.Y * W1 * S, A.Z * W0 + B.Z * W1 * S, A.W * W0 + B.W * W1 * S};
	const double L = std::sqrt(R.X * R.X + R.Y * R.Y + R.Z * R.Z + R.W * R.W);
	R.X /= L;
	R.Y /= L;
	R.Z /= L;
	R.W /= L;
	return R;
}

// A local pose: per bone a rotation and an offset from the parent.
struct FLocalPose
{
	FQ Q[KIT_BONES];
	double P[KIT_BONES][3];
};
// A mesh-space pose: per bone the rotation (local to mesh) and origin.
struct FMeshPose
{
	FM R[KIT_BONES];
	double O[KIT_BONES][3];
};

inline FLocalPose KitRefPose()
{
	FLocalPose L;
	for (INT b = 0; b < KIT_BONES; b++)
	{
		L.Q[b] = AxisQuat(GKitBones[b].Axis, GKitBones[b].Degrees);
		for (INT k = 0; k < 3; k++)
			L.P[b][k] = GKitBones[b].Offset[k];
	}
	return L;
}

inline FMeshPose Compose(const FLocalPose& L)
{
	FMeshPose G;
	for (INT b = 0; b < KIT_BONES; b++)
	{
		const FM R = QuatMatrix(L.Q[b]);
		if (b == 0)
		{
			G.R[0] = R;
			for (INT k = 0; k < 3; k++)
				G.O[0][k] = L.P[0][k];
			continue;
		}
		const INT p = GKitBones[b].Parent;
		G.R[b] = Mul(G.R[p], R);
		double Off[3];
		MulVec(G.R[p], L.P[b], Off);
		for (INT k = 0; k < 3; k++)
			G.O[b][k] = G.O[p][k] + Off[k];
	}
	return G;
}

// The local key of a track at Seconds: the last key at or before it,
// blended towards the next (the last key towards the first over the rest
// of the sequence).
inline void SampleTrack(const FKitSeq& S, const FKitTrack& T, double Seconds, FQ& Q, double P[3])
{
	const INT N = INT(T.Keys.size());
	INT k = N - 1;
	for (INT i = 1; i < N; i++)
		if (Seconds < T.Keys[i].Time)
		{
			k = i - 1;
			break;
		}
	const INT n = k + 1 < N ? k + 1 : 0;
	double w = 0;
	if (n != k)
	{
		const double Span = n > k ? T.Keys[n].Time - T.Keys[k].Time : S.Seconds - T.Keys[k].Time;
		w = Span > 0.0001 ? (Seconds - T.Keys[k].Time) / Span : 1;
	}
	const FQ A = AxisQuat(T.Axis, T.Keys[k].Degrees), B = AxisQuat(T.Axis, T.Keys[n].Degrees);
	Q = w == 0 ? A : Blend(A, B, w);
	for (INT c = 0; c < 3; c++)
		P[c] = T.Keys[k].Root[c] + (T.Keys[n].Root[c] - T.Keys[k].Root[c]) * w;
}

// The local pose of a sequence at a normalised frame (bones without a
// track hold their reference pose).
inline FLocalPose SamplePose(const FKitSeq& S, double Frame)
{
	FLocalPose L = KitRefPose();
	const double Seconds = std::fmin(std::fmax(Frame, 0.0), 1.0) * S.Seconds;
	for (const FKitTrack& T : S.Tracks)
	{
		double P[3];
		SampleTrack(S, T, Seconds, L.Q[T.Bone], P);
		if (T.Bone == 0)
			for (INT c = 0; c < 3; c++)
				L.P[0][c] = P[c];
	}
	return L;
}

inline const FKitSeq* KitSeq(const TCHAR* Name)
{
	for (const FKitSeq& S : KitSeqs())
		if (appStricmp(S.Name, Name) == 0)
			return &S;
	return nullptr;
}

// Whether Bone lies at or below Start.
inline bool KitBelow(INT Bone, INT Start)
{
	for (;;)
	{
		if (Bone == Start)
			return true;
		if (Bone == 0)
			return false;
		Bone = GKitBones[Bone].Parent;
	}
}

// The axes of a rotator (65536 units a turn): X forward, Y, Z.
inline FM RotatorAxes(double Pitch, double Yaw, double Roll)
{
	const double U = 2 * 3.14159265358979323846 / 65536.0;
	const double CP = std::cos(Pitch * U), SP = std::sin(Pitch * U), CY = std::cos(Yaw * U), SY = std::sin(Yaw * U),
	             CR = std::cos(Roll * U), SR = std::sin(Roll * U);
	FM A;
	const double Rows[3][3] = {{CP * CY, CP * SY, SP},
	                           {SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP},
	                           {-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP}};
	for (INT i = 0; i < 3; i++)
		for (INT j = 0; j < 3; j++)
			A.M[i][j] = Rows[i][j];
	return A;
}

// An actor's placement: mesh space to world (mesh scale 1, no mesh origin
// or rotation).
struct FPlacement
{
	double Location[3] = {0, 0, 0};
	FM Axes; // rows: the actor rotation's axes
	double Scale = 1;
	void Point(const double P[3], double Out[3]) const
	{
		for (INT k = 0; k < 3; k++)
			Out[k] = Location[k] + Scale * (P[0] * Axes.M[0][k] + P[1] * Axes.M[1][k] + P[2] * Axes.M[2][k]);
	}
	void Direction(const double D[3], double Out[3]) const
	{
		double L = 0;
		for (INT k = 0; k < 3; k++)
		{
			Out[k] = D[0] * Axes.M[0][k] + D[1] * Axes.M[1][k] + D[2] * Axes.M[2][k];
			L += Out[k] * Out[k];
		}
		L = std::sqrt(L);
		for (INT k = 0; k < 3; k++)
			Out[k] /= L;
	}
};

// A bone's world origin and axis (0 X, 1 Y, 2 Z) under a placement.
inline void BoneWorld(const FMeshPose& G, const FPlacement& At, INT Bone, double Origin[3], double Axes[3][3])
{
	At.Point(G.O[Bone], Origin);
	for (INT a = 0; a < 3; a++)
	{
		const double Col[3] = {G.R[Bone].M[0][a], G.R[Bone].M[1][a], G.R[Bone].M[2][a]};
		At.Direction(Col, Axes[a]);
	}
}

// A skinned point: sum over its weights of each bone's move from the
// reference pose (weights as given, not renormalised).
struct FKitWeight
{
	INT Bone;
	double Weight;
};
inline void SkinPoint(const FMeshPose& Ref, const FMeshPose& Pose, const double P[3], const std::vector<FKitWeight>& W,
                      double Out[3])
{
	Out[0] = Out[1] = Out[2] = 0;
	for (const FKitWeight& K : W)
	{
		// Into the bone's reference frame (the transpose undoes a rotation),
		// then out of its posed frame.
		double D[3], L[3], M[3];
		for (INT k = 0; k < 3; k++)
			D[k] = P[k] - Ref.O[K.Bone][k];
		for (INT i = 0; i < 3; i++)
			L[i] = Ref.R[K.Bone].M[0][i] * D[0] + Ref.R[K.Bone].M[1][i] * D[1] + Ref.R[K.Bone].M[2][i] * D[2];
		MulVec(Pose.R[K.Bone], L, M);
		for (INT k = 0; k < 3; k++)
			Out[k] += K.Weight * (M[k] + Pose.O[K.Bone][k]);
	}
}

/*-----------------------------------------------------------------------------
    The engine objects.
-----------------------------------------------------------------------------*/

inline FQuat KitFQuat(const FQ& Q)
{
	return FQuat(FLOAT(Q.X), FLOAT(Q.Y), FLOAT(Q.Z), FLOAT(Q.W));
}

// The skeleton, the alias, the box points (none: skinning tests add their
// own) and the animation set as the mesh's default animation.
inline USkeletalMesh* KitBuildMesh(UObject* Outer, const TCHAR* Name = nullptr)
{
	USkeletalMesh* M = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), Outer,
	                                                  Name ? FName(Name) : FName(NAME_None));
	M->Scale = FVector(1, 1, 1);
	for (INT b = 0; b < KIT_BONES; b++)
	{
		FMeshBone* B = new (M->RefSkeleton) FMeshBone();
		B->Name = FName(GKitBones[b].Name);
		B->Orientation = KitFQuat(AxisQuat(GKitBones[b].Axis, GKitBones[b].Degrees));
		B->Position = FVector(FLOAT(GKitBones[b].Offset[0]), FLOAT(GKitBones[b].Offset[1]),
		                      FLOAT(GKitBones[b].Offset[2]));
		B->ParentIndex = GKitBones[b].Parent;
	}
	M->AttachAliases.AddItem(FName(KitAliasName()));
	M->AttachBoneNames.AddItem(FName(TEXT("Arm")));
	M->AttachCoords.AddItem(FCoords(FVector(FLOAT(GKitAliasOffset[0]), FLOAT(GKitAliasOffset[1]),
	                                        FLOAT(GKitAliasOffset[2]))));
	UMeshAnimation* A = ConstructObject<UMeshAnimation>(UMeshAnimation::StaticClass(), Outer, NAME_None);
	for (INT b = 0; b < KIT_BONES; b++)
	{
		FNamedBone* B = new (A->RefBones) FNamedBone();
		B->Name = FName(GKitBones[b].Name);
		B->ParentIndex = GKitBones[b].Parent;
	}
	for (const FKitSeq& S : KitSeqs())
	{
		FMeshAnimSeq* Seq = new (A->AnimSeqs) FMeshAnimSeq();
		Seq->Name = FName(S.Name);
		Seq->NumFrames = S.Frames;
		Seq->Rate = FLOAT(S.Frames / S.Seconds);
		if (S.Group)
			Seq->Groups.AddItem(FName(S.Group));
		for (double T : S.Notifies)
		{
			FMeshAnimNotify* N = new (Seq->Notifys) FMeshAnimNotify();
			N->Time = FLOAT(T);
			N->NotifyObject = ConstructObject<UAnimNotify>(UAnimNotify::StaticClass(), A, NAME_None);
		}
		MotionChunk* C = new (A->MotionChunks) MotionChunk();
		C->TrackTime = FLOAT(S.Seconds);
		for (INT b = 0; b < KIT_BONES; b++)
		{
			AnalogTrack* T = new (C->Tracks) AnalogTrack();
			const FKitTrack* Src = nullptr;
			for (const FKitTrack& K : S.Tracks)
				if (K.Bone == b)
					Src = &K;
			const FVector Offset(FLOAT(GKitBones[b].Offset[0]), FLOAT(GKitBones[b].Offset[1]),
			                     FLOAT(GKitBones[b].Offset[2]));
			if (!Src)
			{
				T->KeyRotations.AddItem(M->RefSkeleton(b).Orientation);
				T->KeyPositions.AddItem(Offset);
				T->KeyTimes.AddItem(0.f);
				continue;
			}
			for (const FKitKey& K : Src->Keys)
			{
				T->KeyRotations.AddItem(KitFQuat(AxisQuat(Src->Axis, K.Degrees)));
				T->KeyTimes.AddItem(FLOAT(K.Time));
				if (b == 0)
					T->KeyPositions.AddItem(FVector(FLOAT(K.Root[0]), FLOAT(K.Root[1]), FLOAT(K.Root[2])));
			}
			if (b != 0)
				T->KeyPositions.AddItem(Offset);
		}
	}
	M->DefaultAnimation = A;
	return M;
}
} // namespace ZrSkelKit
