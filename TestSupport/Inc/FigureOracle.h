// The generated figure's reference poses, from the same source text the
// figure is built from (Tools/ContentBuilder/Data/Figure.txt), in the test
// kit's plain double matrices: tests compare the engine's pose, attachment
// placement and skinning of the loaded figure with it.
#pragma once

#include "FigureSource.h"
#include "SkeletalKit.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace ZrFigureRef
{
using namespace ZrSkelKit;

struct FLocal
{
	std::vector<FQ> Q;
	std::vector<std::array<double, 3>> P;
};
struct FGlobal
{
	std::vector<FM> R;
	std::vector<std::array<double, 3>> O;
};

inline const FFigureSource& Source()
{
	static FFigureSource S;
	static bool bRead = false;
	if (!bRead)
	{
		std::string Error;
		bRead = appReadFigureSource(appFigureSourcePath(), S, Error);
	}
	return S;
}

inline FLocal RefPose(const FFigureSource& S)
{
	FLocal L;
	for (const FFigureBone& B : S.Bones)
	{
		L.Q.push_back(AxisQuat(B.Axis, B.Degrees));
		L.P.push_back({B.Offset[0], B.Offset[1], B.Offset[2]});
	}
	return L;
}

// The key at or before Seconds and its weight toward the next (the last key
// toward the first over the rest of the sequence), of Count keys at Times.
inline void KeySpan(const std::vector<double>& Times, double Length, double Seconds, INT& k, INT& n, double& w)
{
	const INT N = INT(Times.size());
	k = N - 1;
	for (INT i = 1; i < N; i++)
		if (Seconds < Times[i])
		{
			k = i - 1;
			break;
		}
	n = k + 1 < N ? k + 1 : 0;
	w = 0;
	if (n != k)
	{
		const double Span = n > k ? Times[n] - Times[k] : Length - Times[k];
		w = Span > 0.0001 ? (Seconds - Times[k]) / Span : 1;
	}
}

// The local pose of a sequence at a normalised frame.
inline FLocal SampleAnim(const FFigureSource& S, const FFigureAnim& A, double Frame)
{
	FLocal L = RefPose(S);
	const double Seconds = std::fmin(std::fmax(Frame, 0.0), 1.0) * A.Seconds;
	for (const FFigureTrack& T : A.Tracks)
	{
		std::vector<double> Times;
		for (const FFigureKey& K : T.Keys)
			Times.push_back(K.Time);
		INT k, n;
		double w;
		KeySpan(Times, A.Seconds, Seconds, k, n, w);
		const FQ Qa = AxisQuat(T.Axis, T.Keys[k].Degrees), Qb = AxisQuat(T.Axis, T.Keys[n].Degrees);
		L.Q[T.Bone] = w == 0 ? Qa : Blend(Qa, Qb, w);
	}
	if (!A.RootKeys.empty())
	{
		std::vector<double> Times;
		for (const FFigureRootKey& K : A.RootKeys)
			Times.push_back(K.Time);
		INT k, n;
		double w;
		KeySpan(Times, A.Seconds, Seconds, k, n, w);
		for (INT c = 0; c < 3; c++)
			L.P[0][c] = A.RootKeys[k].Offset[c] + (A.RootKeys[n].Offset[c] - A.RootKeys[k].Offset[c]) * w;
	}
	return L;
}

inline bool Below(const FFigureSource& S, INT Bone, INT Start)
{
	for (;;)
	{
		if (Bone == Start)
			return true;
		if (Bone <= 0)
			return false;
		Bone = S.Bones[Bone].Parent;
	}
}

// Over blended into Base from Start down at Alpha.
inline FLocal BlendFrom(const FFigureSource& S, const FLocal& Base, const FLocal& Over, INT Start, double Alpha)
{
	FLocal L = Base;
	for (size_t b = 0; b < S.Bones.size(); b++)
		if (Below(S, INT(b), Start))
		{
			L.Q[b] = Blend(Base.Q[b], Over.Q[b], Alpha);
			for (INT k = 0; k < 3; k++)
				L.P[b][k] = Base.P[b][k] + (Over.P[b][k] - Base.P[b][k]) * Alpha;
		}
	return L;
}

inline FGlobal Compose(const FFigureSource& S, const FLocal& L)
{
	FGlobal G;
	for (size_t b = 0; b < S.Bones.size(); b++)
	{
		const FM R = QuatMatrix(L.Q[b]);
		const INT p = S.Bones[b].Parent;
		if (p < 0)
		{
			G.R.push_back(R);
			G.O.push_back(L.P[b]);
			continue;
		}
		G.R.push_back(Mul(G.R[p], R));
		double Off[3];
		MulVec(G.R[p], L.P[b].data(), Off);
		G.O.push_back({G.O[p][0] + Off[0], G.O[p][1] + Off[1], G.O[p][2] + Off[2]});
	}
	return G;
}

// A point given in a bone's space, in mesh space under a pose.
inline std::array<double, 3> BonePoint(const FGlobal& G, INT Bone, const double P[3])
{
	double D[3];
	MulVec(G.R[Bone], P, D);
	return {G.O[Bone][0] + D[0], G.O[Bone][1] + D[1], G.O[Bone][2] + D[2]};
}

// A mesh-space point skinned by its weights from the reference pose to Pose
// (weights as given).
inline std::array<double, 3> Skin(const FGlobal& Ref, const FGlobal& Pose, const double P[3],
                                  const std::vector<std::pair<INT, double>>& Weights)
{
	std::array<double, 3> Out = {0, 0, 0};
	for (const auto& W : Weights)
	{
		double D[3], L[3], M[3];
		for (INT k = 0; k < 3; k++)
			D[k] = P[k] - Ref.O[W.first][k];
		for (INT i = 0; i < 3; i++)
			L[i] = Ref.R[W.first].M[0][i] * D[0] + Ref.R[W.first].M[1][i] * D[1] + Ref.R[W.first].M[2][i] * D[2];
		MulVec(Pose.R[W.first], L, M);
		for (INT k = 0; k < 3; k++)
			Out[k] += W.second * (M[k] + Pose.O[W.first][k]);
	}
	return Out;
}

// Where the figure stands: at (X, Y, Z), turned by Yaw (65536ths of a turn)
// about +Z.
struct FPlacement
{
	double X, Y, Z;
	int Yaw;
};
template <typename PlaceT> FPlacement PlacedAt(const PlaceT& P)
{
	return {P.X, P.Y, P.Z, P.Yaw};
}
inline std::array<double, 3> ToWorld(const FPlacement& At, const std::array<double, 3>& M)
{
	const double Yaw = At.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
	return {At.X + M[0] * std::cos(Yaw) - M[1] * std::sin(Yaw), At.Y + M[0] * std::sin(Yaw) + M[1] * std::cos(Yaw),
	        At.Z + M[2]};
}

// The mesh's points (every corner of every box) skinned from the reference
// pose to Pose, placed in the world: a corner within the joint distance of
// its bone's origin weighs half its bone and half the parent, as the
// figure is built.
inline std::vector<std::array<double, 3>> PosedCorners(const FFigureSource& S, const FGlobal& Ref, const FGlobal& Pose,
                                                       const FPlacement& At)
{
	std::vector<std::array<double, 3>> Out;
	for (const FFigureBox& B : S.Boxes)
		for (INT c = 0; c < 8; c++)
		{
			const double L[3] = {(c & 1) ? B.Max[0] : B.Min[0], (c & 2) ? B.Max[1] : B.Min[1],
			                     (c & 4) ? B.Max[2] : B.Min[2]};
			const std::array<double, 3> P = BonePoint(Ref, B.Bone, L);
			const INT Parent = S.Bones[B.Bone].Parent;
			std::vector<std::pair<INT, double>> W = {{B.Bone, 1.0}};
			if (Parent >= 0 && std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]) < S.Joint)
				W = {{B.Bone, 0.5}, {Parent, 0.5}};
			Out.push_back(ToWorld(At, Skin(Ref, Pose, P.data(), W)));
		}
	return Out;
}

// Points inside the figure in the pose G (rigid boxes: the reference pose or
// any pose whose joints the points keep away from): for each box of the
// named bones, a 3 x 3 grid over the middle half of the face whose outward
// normal points most towards Eye, placed in the world, with the box's
// material slot.
struct FFacePoint
{
	std::array<double, 3> P;
	INT Slot;
	std::string Bone;
};
inline std::vector<FFacePoint> FacingPoints(const FFigureSource& S, const FGlobal& G, const FPlacement& At,
                                            const double Eye[3], std::initializer_list<const char*> Bones)
{
	std::vector<FFacePoint> Out;
	auto World = [&](INT Bone, const double Local[3]) { return ToWorld(At, BonePoint(G, Bone, Local)); };
	for (const char* Name : Bones)
	{
		const INT Bone = S.BoneIndex(Name);
		for (const FFigureBox& B : S.Boxes)
		{
			if (B.Bone != Bone)
				continue;
			double Best = -1e9;
			INT BestAxis = 0, BestSide = 0;
			for (INT A = 0; A < 3; A++)
				for (INT Side = 0; Side < 2; Side++)
				{
					double C[3], F[3];
					for (INT k = 0; k < 3; k++)
						C[k] = (B.Min[k] + B.Max[k]) * 0.5, F[k] = C[k];
					F[A] = Side ? B.Max[A] : B.Min[A];
					const std::array<double, 3> WF = World(Bone, F), WC = World(Bone, C);
					double Facing = 0;
					for (INT k = 0; k < 3; k++)
						Facing += (WF[k] - WC[k]) * (Eye[k] - WF[k]);
					if (Facing > Best)
						Best = Facing, BestAxis = A, BestSide = Side;
				}
			const INT U = (BestAxis + 1) % 3, V = (BestAxis + 2) % 3;
			for (INT i = -1; i <= 1; i++)
				for (INT j = -1; j <= 1; j++)
				{
					double L[3];
					L[BestAxis] = BestSide ? B.Max[BestAxis] : B.Min[BestAxis];
					L[U] = (B.Min[U] + B.Max[U]) * 0.5 + i * (B.Max[U] - B.Min[U]) * 0.25;
					L[V] = (B.Min[V] + B.Max[V]) * 0.5 + j * (B.Max[V] - B.Min[V]) * 0.25;
					Out.push_back({World(Bone, L), B.Slot, Name});
				}
		}
	}
	return Out;
}
} // namespace ZrFigureRef
