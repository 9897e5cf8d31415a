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
// And a composite of the kit's regions (a room with brushes added and pits
// cut, FComposite), from the regions' planes alone.
// Used by the tests and the benchmark.
#pragma once

#include "BspKit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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
	// The world box of all face points, and their box in the body's own
	// space.
	FBox Bounds{0};
	FBox LocalBounds{0};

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
				const FVector Point = Model.Points(Model.Verts(Node.VertexPoolIndex + v).PointIndex);
				LocalBounds += Point;
				Face.Vertices[Face.NumVertices++] = M.TransformFVector(Point);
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
		// The check clips by each hull's own box too, which stands 0.1
		// inside that box's upper X and Y faces (and 0.1 outside the others,
		// where the hull's planes bind first): the swept box meets a brush
		// narrowed by 0.1 on its upper X and Y faces, and leaves a room
		// widened by 0.1 on its lower X and Y faces (whose walls' solids
		// end there). A shallow sweep that crosses such a face near an edge
		// misses the narrowed body although it touches the plain one.
		FBox Local = LocalBounds;
		if (bRoom)
		{
			Local.Min.X -= 0.1f;
			Local.Min.Y -= 0.1f;
		}
		else
		{
			Local.Max.X -= 0.1f;
			Local.Max.Y -= 0.1f;
		}
		FBox B = Local.TransformBy(M);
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
			Margin = std::fmin(
			    Margin, std::fmin(std::fabs((&Start.X)[a] - (&B.Min.X)[a]), std::fabs((&Start.X)[a] - (&B.Max.X)[a])));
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
// The composite of convex regions that appBspKitBuildComposite builds: solid
// inside any solid region, and outside every empty one. Regions 0 and 1 are
// the empty ones, axis-aligned boxes: a room, and a pit under its floor
// whose footprint lies within the room's (Layout says whether the regions
// are so). The rest are solid, any convex shape.
struct FComposite
{
	struct FHalf
	{
		FVector Normal;
		FLOAT Offset; // support of the region along Normal
	};
	TArray<FBspKitRegion> Regions;
	FBox Room{0}, Pit{0};
	// Per solid region: the planes of its Minkowski sum with a box, before
	// the box's support is added (faces, axes, and edges crossed with
	// axes).
	std::vector<std::vector<FHalf>> Sums;
	bool Layout = false;

	explicit FComposite(const TArray<FBspKitRegion>& In) : Regions(In)
	{
		if (Regions.Num() < 2)
			return;
		for (INT r = 0; r < Regions.Num(); r++)
		{
			const std::vector<FVector> Corners = CornersOf(Regions(r).Planes);
			if (r < 2)
			{
				FBox& B = r == 0 ? Room : Pit;
				for (const FVector& V : Corners)
					B += V;
				continue;
			}
			// Edges: pairs of planes sharing two corners.
			std::vector<FVector> Normals;
			const TArray<FPlane>& P = Regions(r).Planes;
			for (INT i = 0; i < P.Num(); i++)
				Normals.push_back(P(i));
			for (INT a = 0; a < 3; a++)
			{
				FVector Axis(0, 0, 0);
				(&Axis.X)[a] = 1.f;
				Normals.push_back(Axis);
				Normals.push_back(-Axis);
			}
			for (INT i = 0; i < P.Num(); i++)
				for (INT j = i + 1; j < P.Num(); j++)
				{
					INT Shared = 0;
					for (const FVector& V : Corners)
						Shared += std::fabs(P(i).PlaneDot(V)) < 1e-2f && std::fabs(P(j).PlaneDot(V)) < 1e-2f;
					if (Shared < 2)
						continue;
					const FVector Edge = FVector(P(i)) ^ FVector(P(j));
					for (INT a = 0; a < 3; a++)
					{
						FVector Axis(0, 0, 0);
						(&Axis.X)[a] = 1.f;
						const FVector N = Edge ^ Axis;
						if (N.SizeSquared() < 1e-6f)
							continue;
						Normals.push_back(N.SafeNormal());
						Normals.push_back(-N.SafeNormal());
					}
				}
			std::vector<FHalf> Sum;
			for (const FVector& N : Normals)
			{
				FLOAT H = -1e30f;
				for (const FVector& V : Corners)
					H = std::fmax(H, N | V);
				Sum.push_back({N, H});
			}
			Sums.push_back(Sum);
		}
		Layout = Room.IsValid && Pit.IsValid && Pit.Min.X >= Room.Min.X && Pit.Max.X <= Room.Max.X &&
		         Pit.Min.Y >= Room.Min.Y && Pit.Max.Y <= Room.Max.Y && Pit.Min.Z < Room.Min.Z &&
		         Pit.Max.Z >= Room.Min.Z && Pit.Max.Z < Room.Max.Z;
		for (INT r = 0; r < Regions.Num(); r++)
			Layout = Layout && (Regions(r).bSolid != 0) == (r >= 2);
	}

	// The corners of the region behind every plane, in double precision.
	static std::vector<FVector> CornersOf(const TArray<FPlane>& P)
	{
		std::vector<FVector> Out;
		for (INT i = 0; i < P.Num(); i++)
			for (INT j = i + 1; j < P.Num(); j++)
				for (INT k = j + 1; k < P.Num(); k++)
				{
					const double A[3] = {P(i).X, P(i).Y, P(i).Z}, B[3] = {P(j).X, P(j).Y, P(j).Z},
					             C[3] = {P(k).X, P(k).Y, P(k).Z};
					const double BC[3] = {B[1] * C[2] - B[2] * C[1], B[2] * C[0] - B[0] * C[2],
					                      B[0] * C[1] - B[1] * C[0]};
					const double CA[3] = {C[1] * A[2] - C[2] * A[1], C[2] * A[0] - C[0] * A[2],
					                      C[0] * A[1] - C[1] * A[0]};
					const double AB[3] = {A[1] * B[2] - A[2] * B[1], A[2] * B[0] - A[0] * B[2],
					                      A[0] * B[1] - A[1] * B[0]};
					const double Det = A[0] * BC[0] + A[1] * BC[1] + A[2] * BC[2];
					if (std::fabs(Det) < 1e-9)
						continue;
					double V[3];
					for (INT a = 0; a < 3; a++)
						V[a] = (P(i).W * BC[a] + P(j).W * CA[a] + P(k).W * AB[a]) / Det;
					const FVector F(static_cast<FLOAT>(V[0]), static_cast<FLOAT>(V[1]), static_cast<FLOAT>(V[2]));
					bool Inside = true;
					for (INT m = 0; m < P.Num() && Inside; m++)
						Inside = P(m).PlaneDot(F) < 1e-2f;
					if (Inside)
						Out.push_back(F);
				}
		return Out;
	}

	static bool InsideAll(const TArray<FPlane>& P, const FVector& V)
	{
		for (INT i = 0; i < P.Num(); i++)
			if (!(P(i).PlaneDot(V) < 0.f))
				return false;
		return true;
	}

	// Solid at a point; Margin the smallest distance to a region's plane.
	bool Solid(const FVector& V, FLOAT& Margin) const
	{
		Margin = 1e30f;
		bool InEmpty = false, InSolid = false;
		for (INT r = 0; r < Regions.Num(); r++)
		{
			for (INT p = 0; p < Regions(r).Planes.Num(); p++)
				Margin = std::fmin(Margin, std::fabs(Regions(r).Planes(p).PlaneDot(V)));
			if (InsideAll(Regions(r).Planes, V))
				(Regions(r).bSolid ? InSolid : InEmpty) = true;
		}
		return InSolid || !InEmpty;
	}
	bool Solid(const FVector& V) const
	{
		FLOAT M;
		return Solid(V, M);
	}

	// The first point where the segment passes from empty into solid space:
	// its time, the plane it crosses there (facing the start), and how far
	// that point lies from every other plane (the edges of the face).
	bool FirstHit(const FVector& Start, const FVector& End, FLOAT& Time, FPlane& Plane, FLOAT& EdgeMargin) const
	{
		struct FCross
		{
			FLOAT T;
			FPlane P;
		};
		std::vector<FCross> Crossings;
		for (INT r = 0; r < Regions.Num(); r++)
			for (INT p = 0; p < Regions(r).Planes.Num(); p++)
			{
				const FPlane& P = Regions(r).Planes(p);
				const FLOAT DS = P.PlaneDot(Start), DE = P.PlaneDot(End);
				if ((DS < 0.f) != (DE < 0.f))
					Crossings.push_back({DS / (DS - DE), DS < 0.f ? P.Flip() : P});
			}
		std::sort(Crossings.begin(), Crossings.end(), [](const FCross& A, const FCross& B) { return A.T < B.T; });
		const FVector D = End - Start;
		for (size_t k = 0; k < Crossings.size(); k++)
		{
			const FLOAT T1 = k + 1 < Crossings.size() ? Crossings[k + 1].T : 1.f;
			if (T1 - Crossings[k].T < 1e-6f || !Solid(Start + D * ((Crossings[k].T + T1) * 0.5f)))
				continue;
			Time = Crossings[k].T;
			Plane = Crossings[k].P;
			const FVector At = Start + D * Time;
			EdgeMargin = 1e30f;
			for (INT r = 0; r < Regions.Num(); r++)
				for (INT p = 0; p < Regions(r).Planes.Num(); p++)
				{
					const FPlane& Q = Regions(r).Planes(p);
					// The same plane, of another region, is no edge.
					if (std::fabs(FVector(Q) | FVector(Plane)) > 0.9999f && std::fabs(Q.PlaneDot(At)) < 1e-2f)
						continue;
					EdgeMargin = std::fmin(EdgeMargin, std::fabs(Q.PlaneDot(At)));
				}
			return true;
		}
		return false;
	}

	// The boxes of centres where a box of Extent fits in the empty space:
	// the room shrunk, and the column over the pit (its footprint, from its
	// bottom to the room's ceiling) shrunk.
	void EmptyCentres(const FVector& Extent, FBox Out[2]) const
	{
		Out[0] = FBox(Room.Min + Extent, Room.Max - Extent);
		Out[1] =
		    FBox(FVector(Pit.Min.X, Pit.Min.Y, Pit.Min.Z) + Extent, FVector(Pit.Max.X, Pit.Max.Y, Room.Max.Z) - Extent);
	}
	static bool InBox(const FBox& B, const FVector& V)
	{
		return V.X > B.Min.X && V.Y > B.Min.Y && V.Z > B.Min.Z && V.X < B.Max.X && V.Y < B.Max.Y && V.Z < B.Max.Z;
	}
	static FLOAT BoxMargin(const FBox& B, const FVector& V)
	{
		FLOAT M = 1e30f;
		for (INT a = 0; a < 3; a++)
			M = std::fmin(M, std::fmin(std::fabs((&V.X)[a] - (&B.Min.X)[a]), std::fabs((&V.X)[a] - (&B.Max.X)[a])));
		return M;
	}
	static FLOAT Support(const FVector& N, const FVector& E)
	{
		return std::fabs(N.X * E.X) + std::fabs(N.Y * E.Y) + std::fabs(N.Z * E.Z);
	}

	// Whether a box of Extent at V overlaps solid space; Margin how far V
	// lies from the faces of the sums and the shrunk boxes.
	bool BoxSolid(const FVector& V, const FVector& Extent, FLOAT& Margin) const
	{
		FBox Fit[2];
		EmptyCentres(Extent, Fit);
		Margin = std::fmin(BoxMargin(Fit[0], V), BoxMargin(Fit[1], V));
		bool Hit = !InBox(Fit[0], V) && !InBox(Fit[1], V);
		for (const std::vector<FHalf>& Sum : Sums)
		{
			bool Inside = true;
			for (const FHalf& H : Sum)
			{
				const FLOAT D = (H.Normal | V) - H.Offset - Support(H.Normal, Extent);
				Margin = std::fmin(Margin, std::fabs(D));
				Inside = Inside && D < 0.f;
			}
			Hit = Hit || Inside;
		}
		return Hit;
	}

	// The swept box's first contact with solid space: when its centre
	// enters a solid region's sum or leaves the shrunk empty boxes, along
	// the segment carried on to twice its length (Time 2 when never). True
	// when the contact lies within the segment. Margin: how far the start
	// lies from every face, and the contact from the edges of its face.
	// Normal: the face's, facing the box.
	bool SweptHit(const FVector& Start, const FVector& End, const FVector& Extent, FLOAT& Time, FLOAT& Margin,
	              FVector* Normal = nullptr) const
	{
		const FVector D = End - Start;
		const FLOAT Len = D.Size();
		BoxSolid(Start, Extent, Margin);
		Time = 2.f;
		FVector Contact(0, 0, 0);
		FLOAT ContactMargin = 1e30f;
		struct FNearMiss
		{
			FLOAT T, Gap;
		};
		std::vector<FNearMiss> NearMisses;
		for (const std::vector<FHalf>& Sum : Sums)
		{
			FLOAT T0 = 0.f, T1 = 2.f;
			INT Entry = -1;
			bool Miss = false;
			for (size_t h = 0; h < Sum.size() && !Miss; h++)
			{
				const FLOAT DS = (Sum[h].Normal | Start) - Sum[h].Offset - Support(Sum[h].Normal, Extent);
				const FLOAT V = Sum[h].Normal | D;
				if (std::fabs(V) < 1e-6f)
				{
					Miss = DS >= 0.f;
					continue;
				}
				const FLOAT T = -DS / V;
				if (V < 0.f)
				{
					if (T > T0)
					{
						T0 = T;
						Entry = INT(h);
					}
				}
				else
					T1 = std::fmin(T1, T);
			}
			if (Miss || Entry < 0)
				continue;
			// A near miss (over an edge of the sum) is as near as its gap.
			if (T0 > T1)
			{
				NearMisses.push_back({T1, (T0 - T1) * Len});
				continue;
			}
			if (T0 >= Time)
				continue;
			Time = T0;
			Contact = Sum[Entry].Normal;
			// A graze is as near the edge as its open run is short; a
			// contact near another face of the sum is an edge case too.
			ContactMargin = (T1 - T0) * Len;
			const FVector At = Start + D * T0;
			for (size_t h = 0; h < Sum.size(); h++)
				if (INT(h) != Entry && std::fabs(FVector(Sum[h].Normal) | FVector(Sum[Entry].Normal)) < 0.9999f)
					ContactMargin = std::fmin(ContactMargin, std::fabs((Sum[h].Normal | At) - Sum[h].Offset -
					                                                   Support(Sum[h].Normal, Extent)));
		}
		// Leaving the union of the two shrunk boxes: the runs of time in
		// each, joined from the start.
		FBox Fit[2];
		EmptyCentres(Extent, Fit);
		FLOAT Lo[2], Hi[2];
		for (INT b = 0; b < 2; b++)
		{
			Lo[b] = -1e30f;
			Hi[b] = 1e30f;
			for (INT a = 0; a < 3; a++)
			{
				const FLOAT S = (&Start.X)[a], V = (&D.X)[a];
				const FLOAT Min = (&Fit[b].Min.X)[a], Max = (&Fit[b].Max.X)[a];
				if (std::fabs(V) < 1e-6f)
				{
					if (S <= Min || S >= Max)
						Hi[b] = -1e30f;
					continue;
				}
				FLOAT A = (Min - S) / V, C = (Max - S) / V;
				if (A > C)
					std::swap(A, C);
				Lo[b] = std::fmax(Lo[b], A);
				Hi[b] = std::fmin(Hi[b], C);
			}
		}
		FLOAT Exit = -1.f;
		INT In = -1;
		for (INT b = 0; b < 2; b++)
			if (Lo[b] <= 0.f && Hi[b] > 0.f && Hi[b] > Exit)
			{
				Exit = Hi[b];
				In = b;
			}
		if (In >= 0)
		{
			const INT Other = 1 - In;
			if (Lo[Other] <= Exit && Hi[Other] > Exit)
			{
				Exit = Hi[Other];
				In = Other;
			}
			if (Exit < Time)
			{
				Time = Exit;
				const FVector At = Start + D * Exit;
				// Near another face of either box: an edge or the pit's rim.
				ContactMargin = 1e30f;
				for (INT b = 0; b < 2; b++)
					for (INT a = 0; a < 3; a++)
						for (INT s = 0; s < 2; s++)
						{
							const FLOAT Face = s ? (&Fit[b].Max.X)[a] : (&Fit[b].Min.X)[a];
							const FLOAT Dist = std::fabs((&At.X)[a] - Face);
							if (b == In && Dist < 1e-3f)
							{
								Contact = FVector(0, 0, 0);
								(&Contact.X)[a] = s ? -1.f : 1.f;
								continue;
							}
							ContactMargin = std::fmin(ContactMargin, Dist);
						}
			}
		}
		Margin = std::fmin(Margin, ContactMargin);
		for (const FNearMiss& M : NearMisses)
			if (M.T <= Time)
				Margin = std::fmin(Margin, M.Gap);
		if (Normal)
			*Normal = Contact;
		return Time > 0.f && Time <= 1.f;
	}
};
} // namespace ZrBspOracle
