// What a drawn frame of the FixtureRoom map must show, computed from the
// layout's boxes alone (no engine code): per pixel a ray from the eye to the
// nearest face that parts air from solid. Flat faces give their colour, the
// floor its checker, the mirror reflects the ray, the sky window's backdrop
// restarts it in the sky room (from the sky info, its direction turned by
// the info's yaw), the pane blends its colour over what lies behind, the
// placed static meshes show their skins' colours; the dynamic light's
// circle on the floor has a prediction of its own.
// Pixels within a couple of pixels of a predicted edge are not to be
// checked (filtering and rasterisation rules differ there).
#pragma once

#include "FixtureRoomLayout.h"

#include <cmath>

namespace ZrFixtureOracle
{
struct FRay
{
	double P[3];
	double D[3];
};

struct FColor3
{
	double R, G, B;
};

struct FPixel
{
	FColor3 Color;
	// The face and region hit first (-1 none): what an edge test compares.
	int Region, Face;
	// How far the checker's nearest cell edge is, in texels (large for
	// other faces).
	double CheckerEdge;
	// A blend of the pane lies over the colour.
	bool bPane;
	// A sprite, a corona or the figure may cover the pixel, or the dynamic
	// light brighten it: not to be checked against the boxes.
	bool bMasked;
};

inline FColor3 Col(const FFixtureRoomColor& C)
{
	return {double(C.R), double(C.G), double(C.B)};
}

inline bool Inside(const FFixtureRoomBox& B, const double P[3], double Eps)
{
	return P[0] > B.X0 - Eps && P[0] < B.X1 + Eps && P[1] > B.Y0 - Eps && P[1] < B.Y1 + Eps && P[2] > B.Z0 - Eps &&
	       P[2] < B.Z1 + Eps;
}

// Air: inside an empty box and in no solid one.
inline bool InAir(const double P[3])
{
	bool Empty = false;
	for (const FFixtureRoomRegion& R : GFixtureRoomRegions)
		if (!R.bSolid && Inside(R.Box, P, 0.0))
			Empty = true;
	if (!Empty)
		return false;
	for (const FFixtureRoomRegion& R : GFixtureRoomRegions)
		if (R.bSolid && Inside(R.Box, P, 0.0))
			return false;
	return true;
}

inline double Lo(const FFixtureRoomBox& B, int A)
{
	return A == 0 ? B.X0 : A == 1 ? B.Y0 : B.Z0;
}
inline double Hi(const FFixtureRoomBox& B, int A)
{
	return A == 0 ? B.X1 : A == 1 ? B.Y1 : B.Z1;
}
// The face of a box on the plane of axis A at its high (or low) side.
inline int FaceOf(int A, bool bHigh)
{
	return A * 2 + (bHigh ? 0 : 1);
}

// The nearest t > 0 where the ray leaves air, with the region and face it
// meets there; false when it never does.
inline bool FirstHit(const FRay& Ray, double& T, int& Region, int& Face)
{
	// Candidate distances: every box plane the ray crosses ahead.
	double Best = 1e30;
	Region = Face = -1;
	for (int r = 0; r < FIXROOM_REGION_COUNT; r++)
		for (int a = 0; a < 3; a++)
			for (int s = 0; s < 2; s++)
			{
				if (std::fabs(Ray.D[a]) < 1e-12)
					continue;
				const FFixtureRoomBox& B = GFixtureRoomRegions[r].Box;
				const double Plane = s ? Hi(B, a) : Lo(B, a);
				const double t = (Plane - Ray.P[a]) / Ray.D[a];
				if (!(t > 1e-6) || t >= Best)
					continue;
				double Before[3], After[3];
				for (int k = 0; k < 3; k++)
				{
					Before[k] = Ray.P[k] + Ray.D[k] * (t - 1e-4);
					After[k] = Ray.P[k] + Ray.D[k] * (t + 1e-4);
				}
				if (!InAir(Before) || InAir(After))
					continue;
				// Which face is met: a solid box entered, else the empty box
				// left.
				int HitRegion = -1, HitFace = -1;
				for (int q = 0; q < FIXROOM_REGION_COUNT && HitRegion < 0; q++)
				{
					const FFixtureRoomRegion& Q = GFixtureRoomRegions[q];
					if (!Q.bSolid || !Inside(Q.Box, After, 0.0))
						continue;
					for (int b = 0; b < 3 && HitRegion < 0; b++)
						for (int h = 0; h < 2; h++)
							if (std::fabs((h ? Hi(Q.Box, b) : Lo(Q.Box, b)) - Plane) < 1e-6 && b == a)
							{
								HitRegion = q;
								HitFace = FaceOf(b, h != 0);
								break;
							}
				}
				for (int q = 0; q < FIXROOM_REGION_COUNT && HitRegion < 0; q++)
				{
					const FFixtureRoomRegion& Q = GFixtureRoomRegions[q];
					if (Q.bSolid || !Inside(Q.Box, Before, 0.0))
						continue;
					for (int h = 0; h < 2; h++)
						if (std::fabs((h ? Hi(Q.Box, a) : Lo(Q.Box, a)) - Plane) < 1e-6 &&
						    Q.Looks[FaceOf(a, h != 0)] != FIXLOOK_Open)
						{
							HitRegion = q;
							HitFace = FaceOf(a, h != 0);
							break;
						}
				}
				if (HitRegion < 0)
					continue;
				Best = t;
				Region = HitRegion;
				Face = HitFace;
			}
	T = Best;
	return Region >= 0;
}

// Whether the segment of Ray up to T passes within Radius of Centre.
inline bool PassesNear(const FRay& Ray, double T, const double Centre[3], double Radius)
{
	double DD = 0, DC = 0, CC = 0;
	for (int k = 0; k < 3; k++)
	{
		const double C = Centre[k] - Ray.P[k];
		DD += Ray.D[k] * Ray.D[k];
		DC += Ray.D[k] * C;
		CC += C * C;
	}
	const double t = DD > 0 ? std::fmin(std::fmax(DC / DD, 0.0), T) : 0.0;
	return CC - 2 * t * DC + t * t * DD < Radius * Radius;
}

// A sprite's half size: half its texture's U size times its draw scale.
inline double SpriteHalf(const FFixtureRoomSprite& S)
{
	return 0.5 * FIXROOM_SPRITE_TEXTURE_SIZE * S.DrawScale;
}
// A corona's half size seen from Eye: its draw scale times 512 times the
// distance scale (0.001 a unit, within 0.01..10).
inline double CoronaHalf(const FFixtureRoomCorona& C, const double Eye[3])
{
	const double D = std::sqrt((C.X - Eye[0]) * (C.X - Eye[0]) + (C.Y - Eye[1]) * (C.Y - Eye[1]) +
	                           (C.Z - Eye[2]) * (C.Z - Eye[2]));
	return C.DrawScale * 512.0 * std::fmin(std::fmax(0.001 * D, 0.01), 10.0);
}

// The floor under the dynamic light: its sphere cuts a circle of radius
// Rc from the floor plane, and the level's light pass adds over the floor
// its texture times the light's colour (a vertex colour: brightness times
// sqrt(1 - h / R), h the light's height over the floor), doubled, times a
// radial falloff texture (64 texels, a cone falling from 1 at its centre to
// 0 at 30.5 texels, sampled bilinearly where the circle spans the whole
// texture), doubled again, blended as s + d (1 - s).
struct FLitFloor
{
	double Height, Radius, CutRadius;
	int VertexColor;
};
inline FLitFloor DynamicLightFloor()
{
	const FFixtureRoomDynamicLight& L = FIXROOM_DYNAMIC_LIGHT;
	FLitFloor F;
	F.Height = L.Z - GFixtureRoomRegions[0].Box.Z0;
	F.Radius = 25.0 * (L.LightRadius + 1.0);
	F.CutRadius = std::sqrt(F.Radius * F.Radius - F.Height * F.Height);
	const double B = std::sqrt(1.0 - F.Height / F.Radius);
	F.VertexColor = int(std::floor(float(L.Brightness / 255.0) * float(B) * 255.0));
	return F;
}
// The falloff texel (x, y), 0..255.
inline double FalloffTexel(int X, int Y)
{
	if (X < 0 || Y < 0 || X > 63 || Y > 63)
		return FalloffTexel(X < 0 ? 0 : X > 63 ? 63 : X, Y < 0 ? 0 : Y > 63 ? 63 : Y);
	const double C = 31.5, Rt = 30.5;
	const double R = std::sqrt((X - C) * (X - C) + (Y - C) * (Y - C));
	return R >= Rt ? 0.0 : std::floor((1.0 - R / Rt) * 255.0);
}
// Whether the floor point (x, y) of room A is within the lit circle (grown
// by Margin units).
inline bool InLitCircle(double X, double Y, double Margin)
{
	const FLitFloor F = DynamicLightFloor();
	const double DX = X - FIXROOM_DYNAMIC_LIGHT.X, DY = Y - FIXROOM_DYNAMIC_LIGHT.Y;
	return DX * DX + DY * DY < (F.CutRadius + Margin) * (F.CutRadius + Margin);
}
// What the floor point (x, y) of base colour Base shows under the light.
inline FColor3 LitFloor(double X, double Y, const FColor3& Base)
{
	const FLitFloor F = DynamicLightFloor();
	// The texture coordinates (both axes alike: the falloff is round).
	const double U = (X - FIXROOM_DYNAMIC_LIGHT.X) / F.CutRadius * 0.5 + 0.5;
	const double V = (Y - FIXROOM_DYNAMIC_LIGHT.Y) / F.CutRadius * 0.5 + 0.5;
	const double SU = U * 64.0 - 0.5, SV = V * 64.0 - 0.5;
	const int X0 = int(std::floor(SU)), Y0 = int(std::floor(SV));
	const double FU = SU - X0, FV = SV - Y0;
	const double Falloff = ((1 - FU) * (1 - FV) * FalloffTexel(X0, Y0) + FU * (1 - FV) * FalloffTexel(X0 + 1, Y0) +
	                        (1 - FU) * FV * FalloffTexel(X0, Y0 + 1) + FU * FV * FalloffTexel(X0 + 1, Y0 + 1)) /
	                       255.0;
	auto Channel = [&](double D)
	{
		const double Lit = std::fmin(1.0, D / 255.0 * F.VertexColor / 255.0 * 2.0);
		const double S = std::fmin(1.0, Lit * Falloff * 2.0);
		return S * 255.0 + D * (1.0 - S);
	};
	return {Channel(Base.R), Channel(Base.G), Channel(Base.B)};
}

// Whether a corona is seen from Eye: nothing parts air from solid between
// them.
inline bool CoronaSeen(const FFixtureRoomCorona& C, const double Eye[3])
{
	FRay Line;
	for (int k = 0; k < 3; k++)
		Line.P[k] = Eye[k];
	Line.D[0] = C.X - Eye[0], Line.D[1] = C.Y - Eye[1], Line.D[2] = C.Z - Eye[2];
	double T;
	int Region, Face;
	return !FirstHit(Line, T, Region, Face) || T > 1.0;
}

// The nearest placed static mesh the ray enters before Limit (a convex
// prism: its side planes and caps): its index, the face (sides 0..Sides-1,
// then the top and the bottom cap) and the ray parameter.
inline bool MeshHit(const FRay& Ray, double Limit, double& T, int& Mesh, int& Face)
{
	bool bHit = false;
	for (int m = 0; m < FIXROOM_MESH_COUNT; m++)
	{
		const FFixtureRoomMesh& M = GFixtureRoomMeshes[m];
		const double P[3] = {Ray.P[0] - M.X, Ray.P[1] - M.Y, Ray.P[2] - M.Z};
		double Enter = 0.0, Exit = Limit;
		int EnterFace = -1;
		bool bMiss = false;
		for (int f = 0; f < M.Sides + 2 && !bMiss; f++)
		{
			double N[3] = {0, 0, 0}, D = M.HalfHeight;
			if (f < M.Sides)
			{
				const double A = 2.0 * 3.14159265358979323846 * f / M.Sides;
				N[0] = std::cos(A), N[1] = std::sin(A), D = M.Apothem;
			}
			else
				N[2] = f == M.Sides ? 1.0 : -1.0;
			// Inside where N.P <= D.
			const double NP = N[0] * P[0] + N[1] * P[1] + N[2] * P[2];
			const double ND = N[0] * Ray.D[0] + N[1] * Ray.D[1] + N[2] * Ray.D[2];
			if (std::fabs(ND) < 1e-12)
			{
				bMiss = NP > D;
				continue;
			}
			const double t = (D - NP) / ND;
			if (ND < 0)
			{
				if (t > Enter)
					Enter = t, EnterFace = f;
			}
			else if (t < Exit)
				Exit = t;
		}
		if (!bMiss && EnterFace >= 0 && Enter < Exit && (!bHit || Enter < T))
		{
			bHit = true;
			T = Enter;
			Mesh = m;
			Face = EnterFace;
		}
	}
	return bHit;
}

// The colour a ray ends in, following mirrors, the backdrop and the pane
// (at most Depth restarts).
inline FPixel Trace(FRay Ray, int Depth = 6)
{
	FPixel Out{{0, 0, 0}, -1, -1, 1e9, false, false};
	const double Eye[3] = {Ray.P[0], Ray.P[1], Ray.P[2]};
	double Alpha = 1.0;
	FColor3 Sum{0, 0, 0};
	bool bFirst = true;
	for (int Step = 0; Step < Depth; Step++)
	{
		double T;
		int Region, Face;
		if (!FirstHit(Ray, T, Region, Face))
			break;
		// Sprites on every leg of the ray (a square's corner reaches
		// sqrt(2) of its half size), coronas on the first (drawn over all).
		for (const FFixtureRoomSprite& S : GFixtureRoomSprites)
		{
			const double C[3] = {S.X, S.Y, S.Z};
			if (PassesNear(Ray, T, C, SpriteHalf(S) * 1.5 + 4.0))
				Out.bMasked = true;
		}
		// The spring mesh moves: masked around its square.
		{
			const double C[3] = {FIXROOM_MEMBRANE.X, FIXROOM_MEMBRANE.Y, FIXROOM_MEMBRANE.Z};
			if (PassesNear(Ray, T, C, FIXROOM_MEMBRANE_HALF * 1.5 + 8.0))
				Out.bMasked = true;
		}
		// The figure, drawn or not.
		{
			const double C[3] = {FIXROOM_FIGURE.X, FIXROOM_FIGURE.Y, FIXROOM_FIGURE.Z + FIXROOM_FIGURE_MIDDLE};
			if (PassesNear(Ray, T, C, FIXROOM_FIGURE_REACH))
				Out.bMasked = true;
		}
		if (Step == 0)
			for (const FFixtureRoomCorona& Co : GFixtureRoomCoronas)
			{
				const double C[3] = {Co.X, Co.Y, Co.Z};
				if (CoronaSeen(Co, Eye) && PassesNear(Ray, 1e30, C, CoronaHalf(Co, Eye) * 1.5 + 4.0))
					Out.bMasked = true;
			}
		// A placed static mesh before the face: its skin's flat colour.
		double MT;
		int Mesh, MeshFace;
		if (MeshHit(Ray, T, MT, Mesh, MeshFace))
		{
			const FFixtureRoomMesh& M = GFixtureRoomMeshes[Mesh];
			if (bFirst)
			{
				Out.Region = FIXROOM_REGION_COUNT + Mesh;
				Out.Face = MeshFace;
			}
			const FColor3 C = Col(M.Slots[MeshFace == M.Sides ? M.NumSlots - 1 : 0]);
			Out.Color = {Sum.R + Alpha * C.R, Sum.G + Alpha * C.G, Sum.B + Alpha * C.B};
			return Out;
		}
		const FFixtureRoomRegion& R = GFixtureRoomRegions[Region];
		double P[3];
		for (int k = 0; k < 3; k++)
			P[k] = Ray.P[k] + Ray.D[k] * T;
		if (bFirst)
		{
			Out.Region = Region;
			Out.Face = Face;
			bFirst = false;
		}
		FColor3 C = Col(R.Colors[Face]);
		switch (R.Looks[Face])
		{
		case FIXLOOK_Checker:
		{
			// Texel (x mod 64, y mod 64); cells of 32.
			const double U = std::fmod(std::fmod(P[0], FIXROOM_CHECKER_SIZE) + FIXROOM_CHECKER_SIZE, FIXROOM_CHECKER_SIZE);
			const double V = std::fmod(std::fmod(P[1], FIXROOM_CHECKER_SIZE) + FIXROOM_CHECKER_SIZE, FIXROOM_CHECKER_SIZE);
			const int Cell = int(U / FIXROOM_CHECKER_CELL) + int(V / FIXROOM_CHECKER_CELL);
			C = Col(Cell % 2 ? FIXROOM_CHECKER_B : FIXROOM_CHECKER_A);
			const double EU = std::fmod(U, FIXROOM_CHECKER_CELL), EV = std::fmod(V, FIXROOM_CHECKER_CELL);
			const double Edge = std::fmin(std::fmin(EU, FIXROOM_CHECKER_CELL - EU), std::fmin(EV, FIXROOM_CHECKER_CELL - EV));
			if (Step == 0 || Out.CheckerEdge > 1e8)
				Out.CheckerEdge = Edge;
			// The dynamic light's circle: its own check.
			if (InLitCircle(P[0], P[1], 4.0))
				Out.bMasked = true;
			break;
		}
		case FIXLOOK_Mirror:
		{
			const int A = Face / 2;
			for (int k = 0; k < 3; k++)
				Ray.P[k] = P[k];
			Ray.D[A] = -Ray.D[A];
			continue;
		}
		case FIXLOOK_Backdrop:
		{
			// Into the sky room: the point relative to the eye is carried
			// to the sky info and turned by its yaw.
			const double Yaw = FIXROOM_SKY_INFO.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
			const double CY = std::cos(Yaw), SY = std::sin(Yaw);
			const double DX = Ray.D[0], DY = Ray.D[1];
			Ray.D[0] = DX * CY - DY * SY;
			Ray.D[1] = DX * SY + DY * CY;
			Ray.P[0] = FIXROOM_SKY_INFO.X;
			Ray.P[1] = FIXROOM_SKY_INFO.Y;
			Ray.P[2] = FIXROOM_SKY_INFO.Z;
			continue;
		}
		case FIXLOOK_Pane:
		{
			const double A = 128.0 / 255.0;
			Sum.R += Alpha * A * 200.0;
			Sum.G += Alpha * A * 100.0;
			Sum.B += Alpha * A * 50.0;
			Alpha *= 1.0 - A;
			Out.bPane = true;
			// Through the slab: on from its far side.
			const int Ax = Face / 2;
			const FFixtureRoomBox& B = R.Box;
			const double Far = Ray.D[Ax] > 0 ? Hi(B, Ax) : Lo(B, Ax);
			const double t = (Far - Ray.P[Ax]) / Ray.D[Ax];
			for (int k = 0; k < 3; k++)
				Ray.P[k] = Ray.P[k] + Ray.D[k] * (t + 1e-3);
			continue;
		}
		default:
			break;
		}
		Out.Color = {Sum.R + Alpha * C.R, Sum.G + Alpha * C.G, Sum.B + Alpha * C.B};
		return Out;
	}
	Out.Color = Sum;
	return Out;
}

// The ray through the centre of pixel (X, Y) of a W x H view (row 0 at the
// top) from Eye, turned by Yaw (65536ths of a turn), Fov degrees across.
inline FRay PixelRay(const FFixtureRoomPlace& Eye, int X, int Y, int W, int H, double Fov)
{
	const double Yaw = Eye.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
	const double T = std::tan(Fov * 3.14159265358979323846 / 360.0);
	const double SX = (2.0 * (X + 0.5) / W - 1.0) * T;
	const double SY = (1.0 - 2.0 * (Y + 0.5) / H) * T * H / W;
	const double F[3] = {std::cos(Yaw), std::sin(Yaw), 0.0};
	const double R[3] = {-std::sin(Yaw), std::cos(Yaw), 0.0};
	FRay Ray;
	Ray.P[0] = Eye.X, Ray.P[1] = Eye.Y, Ray.P[2] = Eye.Z;
	for (int k = 0; k < 3; k++)
		Ray.D[k] = F[k] + SX * R[k] + (k == 2 ? SY : 0.0);
	return Ray;
}
} // namespace ZrFixtureOracle
