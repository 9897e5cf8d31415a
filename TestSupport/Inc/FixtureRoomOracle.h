// What a drawn frame of the FixtureRoom map must show, computed from the
// layout's boxes alone (no engine code): per pixel a ray from the eye to the
// nearest face that parts air from solid. Flat faces give their colour, the
// floor its checker, the mirror reflects the ray, the sky window's backdrop
// restarts it in the sky room (from the sky info, its direction turned by
// the info's yaw), the pane blends its colour over what lies behind, the
// placed static meshes show their skins' colours; the dynamic light's
// circle on the floor has a prediction of its own, and the hanging meshes
// (the lit crate, TwoPanes, Screen) are masked for checks of their own.
// Pixels within a couple of pixels of a predicted edge are not to be
// checked (filtering and rasterisation rules differ there).
#pragma once

#include "FixtureRoomLayout.h"
#include "ViewProjection.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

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
	// The light-map sample: reached by a light (shading varies; looser
	// tolerance), or near a shadow's edge or the map's border (what is
	// lit there depends on single traced texels: not to be checked).
	bool bLit = false, bShadowEdge = false;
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
// Rc from the floor plane, and the level's light pass draws over it the
// floor's own texture (not its light-mapped colour: the light map is not
// in that pass) times the light's colour as a vertex colour (its white
// times brightness times sqrt(1 - h / R), h the light's height over the
// floor), doubled,
// then times a radial falloff texture in the light-map slot (64 texels, a
// cone falling from 1 at its centre to 0 at 30.5 texels, sampled
// bilinearly where the circle spans the whole texture), doubled again;
// that source s goes over the light-mapped floor d as s + d (1 - s).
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
	// White (saturation 255) at the hue colours' full value: 1.4 times
	// 0.7 over (sqrt(1.4) + 0.01), about 0.821, not 1.
	const float Value = 255 * 0.0054901964f;
	const float White = Value * 0.7f / (std::sqrt(Value) + 0.01f);
	F.VertexColor = int(std::floor(White * float(L.Brightness / 255.0) * float(B) * 255.0));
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
// The floor checker's own texel colour at the floor point (x, y).
inline FColor3 CheckerTexel(double X, double Y)
{
	const double U = std::fmod(std::fmod(X, FIXROOM_CHECKER_SIZE) + FIXROOM_CHECKER_SIZE, FIXROOM_CHECKER_SIZE);
	const double V = std::fmod(std::fmod(Y, FIXROOM_CHECKER_SIZE) + FIXROOM_CHECKER_SIZE, FIXROOM_CHECKER_SIZE);
	const int Cell = int(U / FIXROOM_CHECKER_CELL) + int(V / FIXROOM_CHECKER_CELL);
	return Col(Cell % 2 ? FIXROOM_CHECKER_B : FIXROOM_CHECKER_A);
}
// The falloff texture sampled at the floor point (x, y), 0..1.
inline double FloorFalloff(double X, double Y)
{
	const FLitFloor F = DynamicLightFloor();
	// The texture coordinates (both axes alike: the falloff is round).
	const double U = (X - FIXROOM_DYNAMIC_LIGHT.X) / F.CutRadius * 0.5 + 0.5;
	const double V = (Y - FIXROOM_DYNAMIC_LIGHT.Y) / F.CutRadius * 0.5 + 0.5;
	const double SU = U * 64.0 - 0.5, SV = V * 64.0 - 0.5;
	const int X0 = int(std::floor(SU)), Y0 = int(std::floor(SV));
	const double FU = SU - X0, FV = SV - Y0;
	return ((1 - FU) * (1 - FV) * FalloffTexel(X0, Y0) + FU * (1 - FV) * FalloffTexel(X0 + 1, Y0) +
	        (1 - FU) * FV * FalloffTexel(X0, Y0 + 1) + FU * FV * FalloffTexel(X0 + 1, Y0 + 1)) /
	       255.0;
}
// What the floor point (x, y) shows under the light: Texture is the
// floor's own texel there, Under what the floor shows without the light.
inline FColor3 LitFloor(double X, double Y, const FColor3& Texture, const FColor3& Under)
{
	const FLitFloor F = DynamicLightFloor();
	const double Falloff = FloorFalloff(X, Y);
	auto Channel = [&](double T, double D)
	{
		const double Lit = std::fmin(1.0, T / 255.0 * F.VertexColor / 255.0 * 2.0);
		const double S = std::fmin(1.0, Lit * Falloff * 2.0);
		return S * 255.0 + D * (1.0 - S);
	};
	return {Channel(Texture.R, Under.R), Channel(Texture.G, Under.G), Channel(Texture.B, Under.B)};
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

// The first hanging mesh (GFixtureRoomHangings) whose box, grown by
// Margin, the ray meets before Limit; -1 for none.
inline int HangingOnRay(const FRay& Ray, double Limit, double Margin)
{
	int Nearest = -1;
	double NearestT = Limit;
	for (int h = 0; h < FIXROOM_HANGING_COUNT; h++)
	{
		const FFixtureRoomHanging& H = *GFixtureRoomHangings[h];
		const double Lo[3] = {H.X + H.Bound.X0 - Margin, H.Y + H.Bound.Y0 - Margin, H.Z + H.Bound.Z0 - Margin};
		const double Hi[3] = {H.X + H.Bound.X1 + Margin, H.Y + H.Bound.Y1 + Margin, H.Z + H.Bound.Z1 + Margin};
		double Enter = 0.0, Exit = NearestT;
		for (int k = 0; k < 3 && Enter <= Exit; k++)
		{
			if (std::fabs(Ray.D[k]) < 1e-12)
			{
				if (Ray.P[k] < Lo[k] || Ray.P[k] > Hi[k])
					Exit = -1.0;
				continue;
			}
			double A = (Lo[k] - Ray.P[k]) / Ray.D[k], B = (Hi[k] - Ray.P[k]) / Ray.D[k];
			if (A > B)
				std::swap(A, B);
			Enter = std::fmax(Enter, A);
			Exit = std::fmin(Exit, B);
		}
		if (Enter <= Exit && Exit > 0.0)
			Nearest = h, NearestT = Enter;
	}
	return Nearest;
}

/*-----------------------------------------------------------------------------
    Light maps, computed afresh from the layout: the frame every lit face's
    light map has (its axes, texel size and place), the zone's ambient, and
    the static light's contribution through its traced and smoothed
    visibility, as the lighting formulas define them. A lit pixel is the
    texture times the bilinear light-map sample times 2.
-----------------------------------------------------------------------------*/

// The colour of a hue, saturation and brightness byte triple (x, y, z of
// the engine's colour plane).
inline FColor3 HsvColor(int Hue, int Saturation, int Brightness)
{
	double B = Brightness * 1.4 / 255.0;
	B = B > 0.0 ? B * 0.7 / (std::sqrt(B) + 0.01) : 0.0;
	B = std::fmin(std::fmax(B, 0.0), 1.0);
	double R, G, Bl;
	if (Hue <= 85)
		R = (85 - Hue) / 85.0, G = Hue / 85.0, Bl = 0.0;
	else if (Hue <= 170)
		R = 0.0, G = (170 - Hue) / 85.0, Bl = (Hue - 85) / 85.0;
	else
		R = (Hue - 170) / 85.0, G = 0.0, Bl = (255 - Hue) / 84.0;
	const double S = Saturation / 255.0;
	R += (1 - R) * S, G += (1 - G) * S, Bl += (1 - Bl) * S;
	return {R * B, G * B, Bl * B};
}

// The face of region Region at side Face as a light-mapped plane.
struct FLightMapFace
{
	bool bValid = false;
	double N[3] = {0, 0, 0}, W = 0;
	double AX[3] = {0, 0, 0}, AY[3] = {0, 0, 0};
	double MinU = 0, MinV = 0, DU = 1, DV = 1;
	int SizeX = 0, SizeY = 0;
	int Zone = 0;
};

inline double Dot3(const double A[3], const double B[3])
{
	return A[0] * B[0] + A[1] * B[1] + A[2] * B[2];
}

// The zone of an air point: the empty box holding it (0 in none).
inline int ZoneAt(const double P[3])
{
	if (!InAir(P))
		return 0;
	for (const FFixtureRoomRegion& R : GFixtureRoomRegions)
		if (!R.bSolid && Inside(R.Box, P, 0.0))
			return R.Zone;
	return 0;
}

inline FLightMapFace LightMapFace(int Region, int Face)
{
	FLightMapFace F;
	if (Region < 0 || Region >= FIXROOM_REGION_COUNT || Face < 0 || Face >= FIXROOM_FaceCount)
		return F;
	const FFixtureRoomRegion& R = GFixtureRoomRegions[Region];
	const EFixtureRoomLook Look = R.Looks[Face];
	// Backdrops and (invisible) mirrors get no light map; open faces are
	// no faces.
	if (Look == FIXLOOK_Open || Look == FIXLOOK_Backdrop || Look == FIXLOOK_Mirror)
		return F;
	const int A = Face / 2;
	const bool bHigh = Face % 2 == 0;
	// A room's face looks inward, a solid box's outward.
	const double Sign = (bHigh != !R.bSolid) ? 1.0 : -1.0;
	F.N[A] = Sign;
	const double At = bHigh ? Hi(R.Box, A) : Lo(R.Box, A);
	F.W = Sign * At;
	// The best axes: X unless the normal is mostly Z, then Z; less their
	// part along N; the second is the first cross N.
	double Start[3] = {0, 0, 0};
	if (std::fabs(F.N[2]) > std::fabs(F.N[0]) && std::fabs(F.N[2]) > std::fabs(F.N[1]))
		Start[0] = 1;
	else
		Start[2] = 1;
	const double SN = Dot3(Start, F.N);
	for (int k = 0; k < 3; k++)
		F.AX[k] = Start[k] - F.N[k] * SN;
	const double L = std::sqrt(Dot3(F.AX, F.AX));
	for (int k = 0; k < 3; k++)
		F.AX[k] /= L;
	F.AY[0] = F.AX[1] * F.N[2] - F.AX[2] * F.N[1];
	F.AY[1] = F.AX[2] * F.N[0] - F.AX[0] * F.N[2];
	F.AY[2] = F.AX[0] * F.N[1] - F.AX[1] * F.N[0];
	// The extent: the box face's corners along the axes.
	double MinU = 1e30, MaxU = -1e30, MinV = 1e30, MaxV = -1e30;
	const int B1 = (A + 1) % 3, B2 = (A + 2) % 3;
	for (int c = 0; c < 4; c++)
	{
		double P[3];
		P[A] = At;
		P[B1] = c & 1 ? Hi(R.Box, B1) : Lo(R.Box, B1);
		P[B2] = c & 2 ? Hi(R.Box, B2) : Lo(R.Box, B2);
		const double U = Dot3(P, F.AX), V = Dot3(P, F.AY);
		MinU = std::fmin(MinU, U), MaxU = std::fmax(MaxU, U);
		MinV = std::fmin(MinV, V), MaxV = std::fmax(MaxV, V);
	}
	// Sizes: the cells at the scale plus a one-texel border each side,
	// rounded up to a block of 8; the scale doubles past 256.
	double Scale = FIXROOM_LIGHTMAP_SCALE;
	auto Size = [&](double Extent)
	{
		for (;;)
		{
			const int Cells = int(std::ceil(Extent / Scale));
			const int S = (Cells + 8 + 1) / 8 * 8;
			if (S <= 256)
				return S;
			Scale *= 2;
		}
	};
	F.SizeX = Size(MaxU - MinU);
	F.SizeY = Size(MaxV - MinV);
	F.DU = (MaxU - MinU) / (F.SizeX - 2);
	F.DV = (MaxV - MinV) / (F.SizeY - 2);
	F.MinU = MinU;
	F.MinV = MinV;
	// The zone on the face's lit side.
	double Mid[3];
	Mid[A] = At + F.N[A] * 0.5;
	Mid[B1] = 0.5 * (Lo(R.Box, B1) + Hi(R.Box, B1));
	Mid[B2] = 0.5 * (Lo(R.Box, B2) + Hi(R.Box, B2));
	F.Zone = ZoneAt(Mid);
	F.bValid = true;
	return F;
}

// Texel coordinates of a world point, and the world point of texel
// coordinates (on the plane).
inline void TexelOf(const FLightMapFace& F, const double P[3], double& U, double& V)
{
	U = (Dot3(P, F.AX) - (F.MinU - F.DU)) / F.DU;
	V = (Dot3(P, F.AY) - (F.MinV - F.DV)) / F.DV;
}
inline void WorldOf(const FLightMapFace& F, double U, double V, double P[3])
{
	const double PU = F.MinU - F.DU + U * F.DU, PV = F.MinV - F.DV + V * F.DV;
	for (int k = 0; k < 3; k++)
		P[k] = F.N[k] * F.W + F.AX[k] * PU + F.AY[k] * PV;
}

// Whether the segment from A to B runs through air only.
inline bool SegmentClear(const double A[3], const double B[3])
{
	if (!InAir(A))
		return false;
	FRay Line;
	for (int k = 0; k < 3; k++)
		Line.P[k] = A[k], Line.D[k] = B[k] - A[k];
	double T;
	int Region, Face;
	return !FirstHit(Line, T, Region, Face) || T >= 1.0;
}

// The static light's shadow bitmap over a face: the texel rectangle its
// (slightly enlarged) sphere covers, and one bit per texel traced from the
// texel centre, half a unit off the face, to the light.
struct FShadowBitmap
{
	bool bValid = false;
	int MinX = 0, MinY = 0, MaxX = -1, MaxY = -1, Stride = 0;
	std::vector<unsigned char> Bits;
	bool Bit(int X, int Y) const
	{
		return X >= 0 && X < 8 * Stride && Y >= 0 && Y <= MaxY - MinY && Bits[size_t(Y) * 8 * Stride + X];
	}
};

inline double LightReach()
{
	return 25.0 * (FIXROOM_LIGHT_LOOK.Radius + 1.0);
}

inline FShadowBitmap ShadowBitmap(const FLightMapFace& F)
{
	FShadowBitmap B;
	const double L[3] = {FIXROOM_LIGHT.X, FIXROOM_LIGHT.Y, FIXROOM_LIGHT.Z};
	const double R = LightReach();
	const double Pl = Dot3(F.N, L) - F.W;
	// One-sided faces see a light in front only.
	if (!F.bValid || !(Pl > 0.0))
		return B;
	const double Circle = std::sqrt(std::fmax(0.0, 1.05 * R * R - Pl * Pl));
	double C[3];
	for (int k = 0; k < 3; k++)
		C[k] = L[k] - F.N[k] * Pl;
	double U, V;
	TexelOf(F, C, U, V);
	auto Clamp = [](double X, int Size) { return std::min(std::max(int(X), 0), Size - 1); };
	B.MinX = Clamp(U - Circle / F.DU, F.SizeX), B.MaxX = Clamp(U + Circle / F.DU, F.SizeX);
	B.MinY = Clamp(V - Circle / F.DV, F.SizeY), B.MaxY = Clamp(V + Circle / F.DV, F.SizeY);
	B.Stride = (B.MaxX - B.MinX + 1 + 7) / 8;
	B.Bits.assign(size_t(B.MaxY - B.MinY + 1) * 8 * B.Stride, 0);
	for (int j = 0; j <= B.MaxY - B.MinY; j++)
		for (int k = 0; k <= B.MaxX - B.MinX; k++)
		{
			double P[3];
			WorldOf(F, B.MinX + k + 0.5, B.MinY + j + 0.5, P);
			for (int a = 0; a < 3; a++)
				P[a] += F.N[a] * 0.5;
			B.Bits[size_t(j) * 8 * B.Stride + k] = SegmentClear(P, L);
		}
	B.bValid = true;
	return B;
}

// The light map's texels (red, green, blue) and, per texel, whether the
// light reaches it and whether every bit its smoothing reads agrees.
struct FLightMapTexels
{
	FLightMapFace Face;
	std::vector<FColor3> Texels;
	std::vector<unsigned char> Reached, Uniform;
};

inline FLightMapTexels ComputeLightMap(int Region, int Face)
{
	FLightMapTexels Out;
	const FLightMapFace F = LightMapFace(Region, Face);
	Out.Face = F;
	if (!F.bValid)
		return Out;
	const size_t Count = size_t(F.SizeX) * F.SizeY;
	const FFixtureRoomAmbient& Am = GFixtureRoomAmbients[F.Zone];
	const FColor3 A = HsvColor(Am.Hue, Am.Saturation, Am.Brightness);
	auto Byte = [](double V) { return double(std::min(std::max(int(V), 0), 255)); };
	Out.Texels.assign(Count, FColor3{Byte(A.R * 0.5 * 255), Byte(A.G * 0.5 * 255), Byte(A.B * 0.5 * 255)});
	Out.Reached.assign(Count, 0);
	Out.Uniform.assign(Count, 1);
	const FShadowBitmap B = ShadowBitmap(F);
	if (!B.bValid)
		return Out;
	const int W = B.MaxX - B.MinX + 1, H = B.MaxY - B.MinY + 1;
	const int Row = 8 * B.Stride;
	// Smoothing: 3 x 3 weights (24 40 24 / 40 64 40 / 24 40 24) over 320,
	// each row's part truncated; the edges repeat their neighbours (the
	// padding after a row's last byte counts as dark).
	std::vector<int> Smooth(size_t(H) * Row, 255);
	if (H > 1)
	{
		std::fill(Smooth.begin(), Smooth.end(), 0);
		static const int K[3][3] = {{24, 40, 24}, {40, 64, 40}, {24, 40, 24}};
		auto BitAt = [&](int X, int Y) { return B.Bit(std::min(std::max(X, 0), Row - 1), Y) ? 1 : 0; };
		for (int y = 0; y < H; y++)
			for (int r = 0; r < 3; r++)
			{
				const int To = std::min(std::max(y - 1 + r, 0), H - 1);
				for (int x = 0; x < Row; x++)
					Smooth[size_t(To) * Row + x] +=
					    255 * (K[r][0] * BitAt(x - 1, y) + K[r][1] * BitAt(x, y) + K[r][2] * BitAt(x + 1, y)) / 320;
			}
	}
	const double L[3] = {FIXROOM_LIGHT.X, FIXROOM_LIGHT.Y, FIXROOM_LIGHT.Z};
	const double R = std::fmax(LightReach(), 1.0);
	const double Hgt = std::fabs((Dot3(F.N, L) - F.W) / LightReach());
	const FColor3 LC = HsvColor(FIXROOM_LIGHT_LOOK.Hue, FIXROOM_LIGHT_LOOK.Saturation, 255);
	const double Scale = FIXROOM_LIGHT_LOOK.Brightness / 255.0;
	for (int j = 0; j < H; j++)
		for (int k = 0; k < W; k++)
		{
			const int X = B.MinX + k, Y = B.MinY + j;
			double P[3], V[3];
			WorldOf(F, X + 0.5, Y + 0.5, P);
			for (int a = 0; a < 3; a++)
				V[a] = P[a] - L[a];
			const int Index = int(std::floor(Dot3(V, V) * 4093.0 / (R * R)));
			const size_t T = size_t(Y) * F.SizeX + X;
			// Whether the 3 x 3 bits the smoothing reads agree.
			for (int dy = -1; dy <= 1; dy++)
				for (int dx = -1; dx <= 1; dx++)
					if (B.Bit(std::min(std::max(k + dx, 0), Row - 1), std::min(std::max(j + dy, 0), H - 1)) !=
					    B.Bit(k, j))
						Out.Uniform[T] = 0;
			if (Index > 4095 || !Smooth[size_t(j) * Row + k])
				continue;
			Out.Reached[T] = 1;
			const double S = std::sqrt((Index + 1) / 4096.0);
			const double Atten = (1.0 - 3.0 * S * S + 2.0 * S * S * S) / S;
			const int I = std::min(std::max(int(std::floor(Smooth[size_t(j) * Row + k] * Hgt * Atten + 0.5)), 0), 255);
			FColor3& C = Out.Texels[T];
			C.R = std::fmin(255.0, C.R + std::fmin(255.0, std::floor(2.0 * I * LC.R * Scale)));
			C.G = std::fmin(255.0, C.G + std::fmin(255.0, std::floor(2.0 * I * LC.G * Scale)));
			C.B = std::fmin(255.0, C.B + std::fmin(255.0, std::floor(2.0 * I * LC.B * Scale)));
		}
	// Texels the light's rectangle does not cover are dark to it; a texel
	// beside the rectangle's edge inside the light's reach reads bits the
	// rectangle cuts off.
	return Out;
}

// The light maps of every face, computed once.
inline const FLightMapTexels& LightMapOf(int Region, int Face)
{
	static std::vector<FLightMapTexels> Maps;
	if (Maps.empty())
		for (int r = 0; r < FIXROOM_REGION_COUNT; r++)
			for (int f = 0; f < FIXROOM_FaceCount; f++)
				Maps.push_back(ComputeLightMap(r, f));
	return Maps[size_t(Region) * FIXROOM_FaceCount + Face];
}

struct FLightSample
{
	bool bValid = false;
	FColor3 Color{0, 0, 0};
	bool bReached = false, bEdge = false;
};

// The bilinear sample of a face's light map at a point on it: the texels
// around (u - 0.5, v - 0.5). Near the border or a shadow's edge it is
// marked: single traced texels decide what shows there.
inline FLightSample SampleLightMap(int Region, int Face, const double P[3])
{
	FLightSample Out;
	if (Region < 0 || Face < 0)
		return Out;
	const FLightMapTexels& M = LightMapOf(Region, Face);
	if (!M.Face.bValid)
		return Out;
	double U, V;
	TexelOf(M.Face, P, U, V);
	const double S = U - 0.5, T = V - 0.5;
	const int X0 = int(std::floor(S)), Y0 = int(std::floor(T));
	const double FX = S - X0, FY = T - Y0;
	Out.bValid = true;
	for (int j = 0; j < 2; j++)
		for (int i = 0; i < 2; i++)
		{
			const int X = std::min(std::max(X0 + i, 0), M.Face.SizeX - 1);
			const int Y = std::min(std::max(Y0 + j, 0), M.Face.SizeY - 1);
			const double Wt = (i ? FX : 1 - FX) * (j ? FY : 1 - FY);
			const size_t Ti = size_t(Y) * M.Face.SizeX + X;
			const FColor3& C = M.Texels[Ti];
			Out.Color.R += Wt * C.R, Out.Color.G += Wt * C.G, Out.Color.B += Wt * C.B;
			if (M.Reached[Ti])
				Out.bReached = true;
			if (!M.Uniform[Ti] || X == 0 || Y == 0 || X == M.Face.SizeX - 1 || Y == M.Face.SizeY - 1)
				Out.bEdge = true;
		}
	// Only where the light reaches does an edge matter.
	Out.bEdge = Out.bEdge && Out.bReached;
	return Out;
}

// A texture colour lit by a light-map sample: min(255, texture x sample x
// 2 / 255).
inline FColor3 Lit(const FColor3& C, const FLightSample& L, FPixel& Pixel)
{
	if (!L.bValid)
		return C;
	Pixel.bLit = Pixel.bLit || L.bReached;
	Pixel.bShadowEdge = Pixel.bShadowEdge || L.bEdge;
	return {std::fmin(255.0, C.R * L.Color.R * 2.0 / 255.0), std::fmin(255.0, C.G * L.Color.G * 2.0 / 255.0),
	        std::fmin(255.0, C.B * L.Color.B * 2.0 / 255.0)};
}

// The colour a ray ends in, following mirrors, the backdrop and the pane
// (at most Depth restarts).
inline FPixel Trace(FRay Ray, int Depth = 6)
{
	FPixel Out{{0, 0, 0}, -1, -1, 1e9, false, false, false, false};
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
		// The hanging meshes: checks of their own.
		if (HangingOnRay(Ray, T, 6.0) >= 0)
			Out.bMasked = true;
		if (Step == 0)
			for (const FFixtureRoomCorona& Co : GFixtureRoomCoronas)
			{
				const double C[3] = {Co.X, Co.Y, Co.Z};
				if (PassesNear(Ray, 1e30, C, CoronaHalf(Co, Eye) * 1.5 + 4.0) && CoronaSeen(Co, Eye))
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
		const FLightSample Light = SampleLightMap(Region, Face, P);
		switch (R.Looks[Face])
		{
		case FIXLOOK_Checker:
		{
			// Texel (x mod 64, y mod 64); cells of 32.
			const double U = std::fmod(std::fmod(P[0], FIXROOM_CHECKER_SIZE) + FIXROOM_CHECKER_SIZE, FIXROOM_CHECKER_SIZE);
			const double V = std::fmod(std::fmod(P[1], FIXROOM_CHECKER_SIZE) + FIXROOM_CHECKER_SIZE, FIXROOM_CHECKER_SIZE);
			C = Lit(CheckerTexel(P[0], P[1]), Light, Out);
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
			const FColor3 Pane = Lit({200.0, 100.0, 50.0}, Light, Out);
			Sum.R += Alpha * A * Pane.R;
			Sum.G += Alpha * A * Pane.G;
			Sum.B += Alpha * A * Pane.B;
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
			C = Lit(C, Light, Out);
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

// A drawn view against the oracle: the W x H view from Eye (Fov degrees
// across) lies at (X0, Y0) of a picture Stride pixels wide (R, G, B, top
// row first). Every Step-th pixel of the view from (Offset, Offset), above
// its row Rows, away from predicted edges (neighbours two away on another
// face or in another colour) and from masked places; tolerance 4.5 where a
// light reaches the light maps (their falloff and rounding), else 2.5. With
// bMeshesOnly only the placed static meshes are checked; pixels (of the
// picture) for which Skip holds are not checked.
struct FViewCheck : ZrView::FPixelCheck
{
	// Checked pixels on each placed static mesh.
	int MeshPixels[FIXROOM_MESH_COUNT] = {};
};
inline FViewCheck CheckView(const unsigned char* Picture, int Stride, int X0, int Y0, int W, int H,
                            const FFixtureRoomPlace& Eye, double Fov, int Offset, int Step, int Rows,
                            bool bMeshesOnly = false, const std::function<bool(int, int)>& Skip = nullptr)
{
	FViewCheck Out;
	// Each pixel's prediction is traced once: a checked pixel's neighbours
	// two away are the next pixels' neighbours (or checked pixels) too.
	std::vector<FPixel> Traced(size_t(W) * H);
	std::vector<bool> bTraced(size_t(W) * H);
	auto Predict = [&](int X, int Y)
	{
		if (X < 0 || Y < 0 || X >= W || Y >= H)
			return Trace(PixelRay(Eye, X, Y, W, H, Fov));
		const size_t At = size_t(Y) * W + X;
		if (!bTraced[At])
		{
			Traced[At] = Trace(PixelRay(Eye, X, Y, W, H, Fov));
			bTraced[At] = true;
		}
		return Traced[At];
	};
	auto Same = [](const FPixel& A, const FPixel& B)
	{
		return A.Region == B.Region && A.Face == B.Face && A.bPane == B.bPane &&
		       std::fabs(A.Color.R - B.Color.R) < 6.0 && std::fabs(A.Color.G - B.Color.G) < 6.0 &&
		       std::fabs(A.Color.B - B.Color.B) < 6.0;
	};
	for (int y = Offset; y < std::min(Rows, H); y += Step)
		for (int x = Offset; x < W; x += Step)
		{
			if (Skip && Skip(X0 + x, Y0 + y))
				continue;
			const FPixel P = Predict(x, y);
			if (P.bMasked || P.bShadowEdge || (bMeshesOnly && P.Region < FIXROOM_REGION_COUNT))
				continue;
			bool bEdge = false;
			for (int dy = -2; dy <= 2 && !bEdge; dy += 2)
				for (int dx = -2; dx <= 2 && !bEdge; dx += 2)
				{
					const FPixel N = Predict(x + dx, y + dy);
					bEdge = (dx || dy) && (!Same(N, P) || N.bMasked || N.bShadowEdge);
				}
			if (bEdge)
				continue;
			const unsigned char* Got = &Picture[(size_t(Y0 + y) * Stride + X0 + x) * 3];
			const double Tol = P.bLit ? 4.5 : 2.5;
			Out.Checked++;
			if (P.Region >= FIXROOM_REGION_COUNT)
				Out.MeshPixels[P.Region - FIXROOM_REGION_COUNT]++;
			if (std::fabs(Got[0] - P.Color.R) > Tol || std::fabs(Got[1] - P.Color.G) > Tol ||
			    std::fabs(Got[2] - P.Color.B) > Tol)
			{
				if (!Out.Wrong)
					Out.First = "at " + std::to_string(X0 + x) + "," + std::to_string(Y0 + y) + " got " +
					            std::to_string(Got[0]) + "," + std::to_string(Got[1]) + "," + std::to_string(Got[2]) +
					            " expected " + std::to_string(P.Color.R) + "," + std::to_string(P.Color.G) + "," +
					            std::to_string(P.Color.B) + " (region " + std::to_string(P.Region) + " face " +
					            std::to_string(P.Face) + ")";
				Out.Wrong++;
			}
		}
	return Out;
}
} // namespace ZrFixtureOracle
