// The analytic oracle of the BSP checks: answers worked out from the kit's
// planes and faces by brute force, independently of the tree. A convex body
// (a room whose inside is empty, or a solid brush) under a local-to-world
// matrix:
// - a point is in solid space when it is outside the room / inside the
//   brush;
// - a line's first hit is the nearest crossing, from front to back, of a
//   face polygon;
// - a swept box (for bodies whose world form is axis-aligned) hits where
//   its centre leaves the room shrunk by the extent or enters the brush
//   grown by it (the Minkowski sums).
// Used by the tests and the benchmark.
#pragma once

#include "BspKit.h"

#include <cmath>
#include <cstdint>

namespace ZrBspOracle
{
// A small seeded generator of the tests' own (xorshift).
struct FRandom
{
	uint64_t State;
	explicit FRandom(uint64_t Seed) : State(Seed * 0x9E3779B97F4A7C15ull + 1) {}
	uint64_t Next()
	{
		State ^= State << 13;
		State ^= State >> 7;
		State ^= State << 17;
		return State;
	}
	// Uniform in [Lo, Hi).
	FLOAT Range(FLOAT Lo, FLOAT Hi) { return Lo + (Hi - Lo) * FLOAT((Next() >> 11) * (1.0 / 9007199254740992.0)); }
	// X, then Y, then Z: the order in which a constructor's arguments are
	// evaluated differs between compilers, so the draws are sequenced here
	// and every build checks the same samples.
	FVector InBox(const FBox& B)
	{
		const FLOAT X = Range(B.Min.X, B.Max.X);
		const FLOAT Y = Range(B.Min.Y, B.Max.Y);
		const FLOAT Z = Range(B.Min.Z, B.Max.Z);
		return FVector(X, Y, Z);
	}
	// Each coordinate uniform in [Lo, Hi), drawn X first.
	FVector InCube(FLOAT Lo, FLOAT Hi) { return InBox(FBox(FVector(Lo, Lo, Lo), FVector(Hi, Hi, Hi))); }
};

// Rotation by pitch, yaw and roll in degrees, then the translation, for
// row vectors (world = local * M), scaled first by Scale.
inline FMatrix MakeMatrix(const FVector& Scale, FLOAT PitchDeg, FLOAT YawDeg, FLOAT RollDeg, const FVector& Origin)
{
	const DOUBLE P = PitchDeg * 3.14159265358979 / 180.0, Y = YawDeg * 3.14159265358979 / 180.0,
	             R = RollDeg * 3.14159265358979 / 180.0;
	const DOUBLE CP = std::cos(P), SP = std::sin(P), CY = std::cos(Y), SY = std::sin(Y), CR = std::cos(R),
	             SR = std::sin(R);
	// Rows are the images of the local axes.
	const FVector AX(FLOAT(CP * CY), FLOAT(CP * SY), FLOAT(SP));
	const FVector AY(FLOAT(SR * SP * CY - CR * SY), FLOAT(SR * SP * SY + CR * CY), FLOAT(-SR * CP));
	const FVector AZ(FLOAT(-(CR * SP * CY + SR * SY)), FLOAT(CY * SR - CR * SP * SY), FLOAT(CR * CP));
	return FMatrix(FPlane(AX * Scale.X, 0), FPlane(AY * Scale.Y, 0), FPlane(AZ * Scale.Z, 0), FPlane(Origin, 1));
}

struct FBody
{
	UBOOL bRoom = 0;
	TArray<FPlane> Planes; // local, as the kit gives them
	FMatrix M = FMatrix::Identity;
	FMatrix Inverse = FMatrix::Identity;
	// The faces in world space, each with its world normal (the direction
	// of its plane's front).
	TArray<FPoly> Faces;
	// The world box of all face points.
	FBox Bounds{0};

	FBody(const UModel& Model, UBOOL InRoom, const TArray<FPlane>& InPlanes, const FMatrix& InM)
	    : bRoom(InRoom), Planes(InPlanes), M(InM), Inverse(InM.Inverse())
	{
		const FLOAT Det = M.Determinant();
		for (INT n = 0; n < Model.Nodes.Num(); n++)
		{
			const FBspNode& Node = Model.Nodes(n);
			FPoly Face;
			for (INT v = 0; v < Node.NumVertices; v++)
			{
				Face.Vertices[Face.NumVertices++] =
				    M.TransformFVector(Model.Points(Model.Verts(Node.VertexPoolIndex + v).PointIndex));
				Bounds += Face.Vertices[Face.NumVertices - 1];
			}
			// The world normal: the local normal carried by the inverse
			// transpose, kept pointing to the image of the front.
			const FVector Local = Node.Plane;
			Face.Normal = Inverse.Transposed().TransformNormal(Local).SafeNormal();
			// A mirroring transform reverses the winding: keep the vertices
			// counter-clockwise about the normal, for the inside test.
			if (Det < 0.f)
				for (INT v = 0; v < Face.NumVertices / 2; v++)
					std::swap(Face.Vertices[v], Face.Vertices[Face.NumVertices - 1 - v]);
			Face.Base = Face.Vertices[0];
			Faces.AddItem(Face);
		}
	}

	FVector ToLocal(const FVector& World) const { return Inverse.TransformFVector(World); }

	// Solid at a world point; Margin the smallest local plane distance.
	bool Solid(const FVector& World, FLOAT& Margin) const
	{
		const FVector L = ToLocal(World);
		Margin = 1e30f;
		bool AnyBehind = false, AllBehind = true;
		for (INT i = 0; i < Planes.Num(); i++)
		{
			const FLOAT D = Planes(i).PlaneDot(L);
			Margin = std::fmin(Margin, std::fabs(D));
			if (D < 0.f)
				AnyBehind = true;
			else
				AllBehind = false;
		}
		return bRoom ? AnyBehind : AllBehind;
	}

	// The first face crossed from front to back by the segment: its time
	// and face, and how far the crossing lies inside the face's edges.
	bool FirstHit(const FVector& Start, const FVector& End, FLOAT& Time, INT& Face, FLOAT& EdgeMargin) const
	{
		const FVector D = End - Start;
		Time = 2.f;
		Face = -1;
		EdgeMargin = 0.f;
		for (INT f = 0; f < Faces.Num(); f++)
		{
			const FPoly& P = Faces(f);
			const FLOAT DS = (Start - P.Base) | P.Normal, DE = (End - P.Base) | P.Normal;
			if (!(DS >= 0.f && DE < 0.f))
				continue;
			const FLOAT T = DS / (DS - DE);
			const FVector I = Start + D * T;
			FLOAT Inside = 1e30f;
			for (INT i = 0; i < P.NumVertices; i++)
			{
				const FVector A = P.Vertices[(i + P.NumVertices - 1) % P.NumVertices], B = P.Vertices[i];
				const FVector Out = ((B - A) ^ P.Normal).SafeNormal();
				Inside = std::fmin(Inside, -((I - A) | Out));
			}
			if (Inside >= 0.f && T < Time)
			{
				Time = T;
				Face = f;
				EdgeMargin = Inside;
			}
		}
		return Face >= 0;
	}

	// How far the point P on a face of B lies from that face's edges: its
	// smallest distance to a face of B other than the one it lies on.
	static FLOAT EdgeMargin(const FVector& P, const FBox& B)
	{
		FLOAT Nearest[3];
		INT On = 0;
		for (INT a = 0; a < 3; a++)
		{
			Nearest[a] = std::fmin(std::fabs((&P.X)[a] - (&B.Min.X)[a]), std::fabs((&P.X)[a] - (&B.Max.X)[a]));
			if (Nearest[a] < Nearest[On])
				On = a;
		}
		FLOAT Margin = 1e30f;
		for (INT a = 0; a < 3; a++)
			if (a != On)
				Margin = std::fmin(Margin, Nearest[a]);
		return Margin;
	}

	// The swept box's contact time (axis-aligned world bodies): when the
	// centre leaves the room shrunk by Extent, or enters the brush grown by
	// it, along the segment carried on to twice its length (Time 2 when
	// never). True when the contact lies within the segment. Margin: how far
	// the start lies from that box's faces, and the contact from the edges
	// of its face.
	bool SweptHit(const FVector& Start, const FVector& End, const FVector& Extent, FLOAT& Time, FLOAT& Margin) const
	{
		const FVector D = End - Start;
		FBox B = Bounds;
		if (bRoom)
		{
			B.Min += Extent;
			B.Max -= Extent;
		}
		else
		{
			B.Min -= Extent;
			B.Max += Extent;
		}
		Margin = 1e30f;
		for (INT a = 0; a < 3; a++)
			Margin = std::fmin(Margin, std::fmin(std::fabs((&Start.X)[a] - (&B.Min.X)[a]),
			                                     std::fabs((&Start.X)[a] - (&B.Max.X)[a])));
		FLOAT T0 = 0.f, T1 = 2.f;
		if (bRoom)
		{
			// Leaving: the first time any axis reaches its face.
			FLOAT Exit = 2.f;
			for (INT a = 0; a < 3; a++)
			{
				const FLOAT S = (&Start.X)[a], V = (&D.X)[a];
				if (V > 0.f)
					Exit = std::fmin(Exit, ((&B.Max.X)[a] - S) / V);
				else if (V < 0.f)
					Exit = std::fmin(Exit, ((&B.Min.X)[a] - S) / V);
			}
			Time = Exit;
			Margin = std::fmin(Margin, EdgeMargin(Start + D * Exit, B));
			return Exit <= 1.f;
		}
		for (INT a = 0; a < 3; a++)
		{
			const FLOAT S = (&Start.X)[a], V = (&D.X)[a];
			const FLOAT Lo = (&B.Min.X)[a], Hi = (&B.Max.X)[a];
			if (std::fabs(V) < 1e-6f)
			{
				if (S < Lo || S > Hi)
					return false;
				continue;
			}
			FLOAT A = (Lo - S) / V, C = (Hi - S) / V;
			if (A > C)
				std::swap(A, C);
			T0 = std::fmax(T0, A);
			T1 = std::fmin(T1, C);
		}
		// A sweep that only grazes an edge or corner is as near the
		// boundary as its open interval is short, or as its contact point
		// lies near another face (the check's hull box stands up to 0.1 off
		// the body on some faces, so such contacts are edge cases).
		Margin = std::fmin(Margin, std::fabs(T1 - T0) * D.Size());
		if (T0 <= T1)
			Margin = std::fmin(Margin, EdgeMargin(Start + D * T0, B));
		Time = T0 <= T1 ? T0 : 2.f;
		return T0 <= T1 && T0 > 0.f && T0 <= 1.f;
	}
};
} // namespace ZrBspOracle
